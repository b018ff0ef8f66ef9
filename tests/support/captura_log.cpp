#include "support/captura_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/registro.h"
#include "support/carimbo.h"

namespace quorva::teste {
namespace {

constexpr std::string_view kMarca = "\x01" "captura-log-marca";

}  // namespace

CapturaLog::CapturaLog() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe falhou");
  leitor_ = std::jthread([this, fd = fds[0]] { ler(fd); });
  direcionarLog(fds[1]);
}

CapturaLog::~CapturaLog() {
  direcionarLog(STDERR_FILENO);  // closes the write end: the reader sees the end of the pipe
  leitor_.join();
}

void CapturaLog::ler(int fd) {
  std::string pendente;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pendente.append(buf, static_cast<std::size_t>(n));
    std::size_t fim;
    while ((fim = pendente.find('\n')) != std::string::npos) {
      {
        std::lock_guard lk(mu_);
        std::string linha = pendente.substr(0, fim);
        if (linha.ends_with(kMarca))
          ++marcasLidas_;  // only the count matters: marks are read in the order they were put
        else
          linhas_.push_back(std::move(linha));
      }
      novaLinha_.notify_all();
      pendente.erase(0, fim + 1);
    }
  }
  ::close(fd);
}

void CapturaLog::lerAteAqui() {
  std::size_t marca;
  {
    std::lock_guard lk(mu_);
    marca = ++marcasPostas_;
  }
  logLinha(kMarca);
  std::unique_lock lk(mu_);
  novaLinha_.wait(lk, [&] { return marcasLidas_ >= marca; });
}

std::vector<std::string> CapturaLog::linhas() {
  lerAteAqui();
  std::lock_guard lk(mu_);
  return linhas_;
}

std::vector<std::string> CapturaLog::textos() {
  std::vector<std::string> r;
  for (const auto& l : linhas())
    if (auto t = semCarimbo(l)) r.push_back(std::move(*t));
  return r;
}

std::optional<std::string> CapturaLog::esperar(const std::function<bool(std::string_view)>& cond,
                                               std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  std::size_t visto = 0;
  std::optional<std::string> achado;
  novaLinha_.wait_for(lk, limite, [&] {
    for (; visto < linhas_.size(); ++visto) {
      auto t = semCarimbo(linhas_[visto]);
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
  if (l.size() <= kCarimbo || !temFormaDeCarimbo(l.substr(0, kCarimbo), '/') || l[kCarimbo] != ' ') return std::nullopt;
  return std::string(l.substr(kCarimbo + 1));
}

}  // namespace quorva::teste
