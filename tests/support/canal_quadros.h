// A screen channel that keeps the binary messages sent on it, with a settable send queue and a
// failure after a number of sends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "rtc/canal_dados.h"

namespace quorva::teste {

class CanalQuadros final : public CanalDados {
 public:
  CanalQuadros() : CanalDados("tela") {}

  std::atomic<std::uint64_t> fila{0};  // what bufferedAmount answers
  std::atomic<bool> aberto{true};

  // Sends after the first n fail.
  void falharDepoisDe(std::size_t n) {
    std::lock_guard lk(mu_);
    falharApos_ = n;
  }

  Erro enviarTexto(std::string_view) override { return falhou("texto no canal de tela"); }
  Erro enviarBinario(std::span<const std::uint8_t> dados) override {
    {
      std::lock_guard lk(mu_);
      if (falharApos_ && tentativas_++ >= *falharApos_) return falhou("envio recusado");
      mensagens_.emplace_back(dados.begin(), dados.end());
    }
    cv_.notify_all();
    return {};
  }
  std::uint64_t bufferedAmount() const override { return fila.load(); }
  bool estaAberto() const override { return aberto.load(); }
  void fechar() override { aberto = false; }

  std::vector<std::vector<std::uint8_t>> mensagens() const {
    std::lock_guard lk(mu_);
    return mensagens_;
  }
  // Waits until cond holds for the messages kept.
  template <class C>
  bool esperar(C cond, std::chrono::milliseconds limite) const {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, limite, [&] { return cond(mensagens_); });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::vector<std::uint8_t>> mensagens_;
  std::optional<std::size_t> falharApos_;
  std::size_t tentativas_ = 0;
};

}  // namespace quorva::teste
