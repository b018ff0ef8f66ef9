// A data channel that keeps what is sent on it, for tests of the code that sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtc/canal_dados.h"

namespace quorva::teste {

class CanalGravador final : public CanalDados {
 public:
  explicit CanalGravador(std::string rotulo = "c") : CanalDados(std::move(rotulo)) {}

  // Runs inside enviarTexto on the sender's thread, after the text is kept, with the number of
  // texts kept so far. Set before the channel is used.
  std::function<void(std::size_t)> aoEnviarTexto;

  Erro enviarTexto(std::string_view texto) override;
  Erro enviarBinario(std::span<const std::uint8_t> dados) override;
  std::uint64_t bufferedAmount() const override { return 0; }
  bool estaAberto() const override;
  void fechar() override;

  std::vector<std::string> textos() const;
  // Waits until at least n texts were sent.
  bool esperarTextos(std::size_t n, std::chrono::milliseconds limite) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable enviado_;
  std::vector<std::string> textos_;
  bool fechado_ = false;
};

}  // namespace quorva::teste
