/*
 * Redirects the process log into a shared Estado that stores each line and wakes waiters. The
 * object lives through a shared_ptr because a writer may still hold the output after the capture
 * is gone. Waiting scans lines under the mutex, stripping the date stamp first.
 */
#include "support/captura_log.h"

#include "base/registro.h"
#include "support/carimbo.h"

namespace quorva::teste {

// The log output itself: it may outlive the capture in the hands of a writer still finishing a line.
struct CapturaLog::Estado final : SaidaLog {
  mutable std::mutex mu;
  mutable std::condition_variable novaLinha;
  mutable std::vector<std::string> linhas;  // mu

  void escrever(std::string_view linha) const noexcept override {
    // Only one trailing line feed is removed.
    if (linha.ends_with('\n')) linha.remove_suffix(1);
    {
      std::lock_guard lk(mu);
      linhas.emplace_back(linha);
    }
    novaLinha.notify_all();
  }
};

CapturaLog::CapturaLog() : e_(std::make_shared<Estado>()) { direcionarLog(e_); }

// Passing nullptr ends the redirection.
CapturaLog::~CapturaLog() { direcionarLog(nullptr); }

std::vector<std::string> CapturaLog::linhas() {
  std::lock_guard lk(e_->mu);
  return e_->linhas;
}

std::vector<std::string> CapturaLog::textos() {
  std::vector<std::string> r;
  for (const auto& l : linhas())
    if (auto t = semCarimbo(l)) r.push_back(std::move(*t));
  return r;
}

std::optional<std::string> CapturaLog::esperar(const std::function<bool(std::string_view)>& cond,
                                               std::chrono::milliseconds limite) {
  std::unique_lock lk(e_->mu);
  // Kept across wakeups, so each line is tested exactly once; esperarTexto counts matches and
  // would overcount on a rescan.
  std::size_t visto = 0;
  std::optional<std::string> achado;
  e_->novaLinha.wait_for(lk, limite, [&] {
    for (; visto < e_->linhas.size(); ++visto) {
      auto t = semCarimbo(e_->linhas[visto]);
      if (t && cond(*t)) {
        achado = std::move(t);
        return true;
      }
    }
    return false;
  });
  return achado;
}

bool CapturaLog::esperarTexto(std::string_view texto, std::chrono::milliseconds limite, int vezes) {
  int achadas = 0;
  return esperar([&](std::string_view t) { return t == texto && ++achadas == vezes; }, limite).has_value();
}

std::optional<std::string> CapturaLog::semCarimbo(std::string_view l) {
  // "YYYY/MM/DD HH:MM:SS "
  constexpr std::size_t kCarimbo = 19;
  // The stamp is 19 characters followed by a space, so the text starts at index 20; a 20-character
  // line gives an empty text.
  if (l.size() <= kCarimbo || !temFormaDeCarimbo(l.substr(0, kCarimbo), '/') || l[kCarimbo] != ' ') return std::nullopt;
  return std::string(l.substr(kCarimbo + 1));
}

}  // namespace quorva::teste
