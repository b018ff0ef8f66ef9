// A control channel that keeps every message sent on it, text and binary, in order, with a settable
// send queue, a failure after a number of binary sends, and a hook run after each binary send.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "rtc/canal_dados.h"

namespace quorva::teste {

class CanalGravadorMisto final : public CanalDados {
 public:
  struct Mensagem {
    bool texto = false;
    std::vector<std::uint8_t> bytes;
  };

  CanalGravadorMisto() : CanalDados("c") {}

  std::atomic<std::uint64_t> fila{0};  // what bufferedAmount answers
  // Runs on the sender's thread after each binary message is kept, with the number kept so far.
  // Set before the channel is used.
  std::function<void(std::size_t)> aoEnviarBinario;

  // The queue drains to nothing, with the low-queue notice a transport gives.
  void esvaziarFila() {
    fila = 0;
    notificarFilaBaixa();
  }

  // Binary sends after the first n fail.
  void falharBinarioDepoisDe(std::size_t n);

  Erro enviarTexto(std::string_view texto) override;
  Erro enviarBinario(std::span<const std::uint8_t> dados) override;
  std::uint64_t bufferedAmount() const override { return fila.load(); }
  bool estaAberto() const override { return true; }
  void fechar() override {}

  std::vector<Mensagem> mensagens() const;
  // The text messages, each parsed as JSON.
  std::vector<nlohmann::json> textos() const;
  std::vector<std::vector<std::uint8_t>> binarios() const;
  // Waits until at least n text messages were sent.
  bool esperarTextos(std::size_t n, std::chrono::milliseconds limite) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable enviado_;
  std::vector<Mensagem> mensagens_;
  std::size_t binariosEnviados_ = 0;
  std::size_t textosEnviados_ = 0;
  std::optional<std::size_t> falharApos_;
};

}  // namespace quorva::teste
