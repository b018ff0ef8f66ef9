// An encoder source for tests: encoders that record the frames offered to them instead of running a
// program, with switches for a full queue, a death and a failed start.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "screen/codificador.h"

namespace quorva::teste {

// One frame an encoder was offered.
struct QuadroOferecido {
  int largura;
  int altura;
  std::chrono::steady_clock::time_point captura;
  bool aceito;
};

// What one started encoder saw; kept by the source after the encoder is gone.
struct RegistroCodificador {
  int srcW;
  int srcH;
  int w;
  int h;
  std::atomic<bool> morto{false};  // the test kills it by setting this
  std::atomic<bool> cheio{false};  // the queue refuses frames while set
  std::atomic<bool> parado{false};
  std::atomic<bool> destruido{false};
};

class FonteCodificadorFalsa final : public FonteCodificador {
 public:
  // The shared record of the source, readable after the source went to its owner.
  struct Estado {
    std::mutex mu;
    std::condition_variable cv;
    bool prepararResponde = true;
    std::optional<std::string> falhaIniciar;  // iniciar fails with this text while set
    int preparacoes = 0;
    std::vector<std::shared_ptr<RegistroCodificador>> iniciados;
    std::vector<QuadroOferecido> oferecidos;  // every encoder's, in order
    // Called with the capture time of every frame an encoder takes, on the caller's thread, outside
    // mu; set before the first encoder starts.
    std::function<void(std::chrono::steady_clock::time_point)> aoAceitar;

    // Waits until cond holds (under mu); false at the time limit.
    bool esperar(const std::function<bool()>& cond, std::chrono::milliseconds limite = std::chrono::seconds(10));
    std::size_t numIniciados();
    std::shared_ptr<RegistroCodificador> ultimo();
    std::vector<QuadroOferecido> quadros();
    // Frames the encoders took.
    std::size_t aceitos();
  };

  FonteCodificadorFalsa() = default;
  explicit FonteCodificadorFalsa(std::shared_ptr<Estado> estado) : e_(std::move(estado)) {}

  std::shared_ptr<Estado> estado() const { return e_; }

  bool preparar() override;
  Resultado<std::unique_ptr<Codificador>> iniciar(int srcW, int srcH, int w, int h) override;

 private:
  std::shared_ptr<Estado> e_ = std::make_shared<Estado>();
};

}  // namespace quorva::teste
