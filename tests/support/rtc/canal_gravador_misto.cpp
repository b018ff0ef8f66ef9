/*
 * Records text and binary messages in a single list, in send order, under mu_. It counts each kind
 * separately so that esperarTextos and the binary failure limit can use the counts. Notifications
 * and the binary hook run after the lock is released.
 */
#include "support/rtc/canal_gravador_misto.h"

namespace quorva::teste {

void CanalGravadorMisto::falharBinarioDepoisDe(std::size_t n) {
  std::lock_guard lk(mu_);
  falharApos_ = n;
}

Erro CanalGravadorMisto::enviarTexto(std::string_view texto) {
  {
    std::lock_guard lk(mu_);
    // The text is kept as bytes, flagged as text, in the same list as the binaries, so the order
    // across both kinds is preserved.
    mensagens_.push_back({true, std::vector<std::uint8_t>(texto.begin(), texto.end())});
    ++textosEnviados_;
  }
  enviado_.notify_all();
  return {};
}

Erro CanalGravadorMisto::enviarBinario(std::span<const std::uint8_t> dados) {
  std::size_t n = 0;
  {
    std::lock_guard lk(mu_);
    // With falharBinarioDepoisDe(2), the first two binary sends are kept, and the third fails
    // without being recorded or counted. Text sends are never refused.
    if (falharApos_ && binariosEnviados_ >= *falharApos_) return falhou("envio recusado");
    mensagens_.push_back({false, std::vector<std::uint8_t>(dados.begin(), dados.end())});
    n = ++binariosEnviados_;
  }
  enviado_.notify_all();
  // The hook runs outside the lock, so it may call mensagens() or binarios().
  if (aoEnviarBinario) aoEnviarBinario(n);
  return {};
}

std::vector<CanalGravadorMisto::Mensagem> CanalGravadorMisto::mensagens() const {
  std::lock_guard lk(mu_);
  return mensagens_;
}

std::vector<nlohmann::json> CanalGravadorMisto::textos() const {
  std::vector<nlohmann::json> r;
  for (const Mensagem& m : mensagens()) {
    // nlohmann::json::parse throws when a text message is not valid JSON.
    if (m.texto) r.push_back(nlohmann::json::parse(m.bytes.begin(), m.bytes.end()));
  }
  return r;
}

std::vector<std::vector<std::uint8_t>> CanalGravadorMisto::binarios() const {
  std::vector<std::vector<std::uint8_t>> r;
  // mensagens() returned a copy, so moving the bytes out leaves the recorded messages intact.
  for (Mensagem& m : mensagens()) {
    if (!m.texto) r.push_back(std::move(m.bytes));
  }
  return r;
}

bool CanalGravadorMisto::esperarTextos(std::size_t n, std::chrono::milliseconds limite) const {
  std::unique_lock lk(mu_);
  return enviado_.wait_for(lk, limite, [&] { return textosEnviados_ >= n; });
}

}  // namespace quorva::teste
