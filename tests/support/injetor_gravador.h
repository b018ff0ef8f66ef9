// An Injetor that records what it is given, for the input and session tests. The records live in a
// shared Gravacao, so that a test keeps them while the input task owns the Injetor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <variant>
#include <vector>

#include "platform/injecao.h"

namespace quorva::teste {

struct Bloqueio {
  bool on = false;
  bool operator==(const Bloqueio&) const = default;
};

using Injecao = std::variant<EntradaMouse, EntradaTeclado, Bloqueio>;
std::ostream& operator<<(std::ostream& os, const Injecao& i);

class Gravacao {
 public:
  void gravar(Injecao i);
  std::vector<Injecao> todas();
  // Waits until at least n records came; returns them all.
  std::vector<Injecao> esperar(std::size_t n, std::chrono::milliseconds limite = std::chrono::seconds(10));

  // While held, the first record after reter() waits (on the input task) until soltar().
  void reter();
  void soltar();
  // Waits until a record is waiting in reter's hold.
  bool esperarRetido(std::chrono::milliseconds limite = std::chrono::seconds(10));

  Retangulo telaVirtual;  // set before use

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Injecao> registros_;
  bool retendo_ = false;
  bool retido_ = false;
};

class InjetorGravador : public Injetor {
 public:
  explicit InjetorGravador(std::shared_ptr<Gravacao> g) : g_(std::move(g)) {}
  void enviarMouse(const EntradaMouse& m) override { g_->gravar(m); }
  void enviarTeclado(const EntradaTeclado& k) override { g_->gravar(k); }
  void bloquearEntrada(bool on) override { g_->gravar(Bloqueio{on}); }
  Retangulo telaVirtual() override { return g_->telaVirtual; }

 private:
  std::shared_ptr<Gravacao> g_;
};

// A factory for MesaFalsa::fabricaInjetor.
inline std::function<std::unique_ptr<Injetor>()> fabricaGravadora(std::shared_ptr<Gravacao> g) {
  return [g] { return std::make_unique<InjetorGravador>(g); };
}

}  // namespace quorva::teste
