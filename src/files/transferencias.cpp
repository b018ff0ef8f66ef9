#include "files/transferencias.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace quorva {

namespace {
constexpr const char* kArquivoFechado = "arquivo fechado";
}  // namespace

xfer::~xfer() { close(); }

Resultado<std::size_t> xfer::escrever(std::span<const std::uint8_t> dados) {
  std::lock_guard lk(mu);
  if (!f) return Falha{kArquivoFechado};
  if (Erro e = guardar(dados)) return *e;
  if (h && !dados.empty()) EVP_DigestUpdate(h.get(), dados.data(), dados.size());
  return dados.size();
}

Erro xfer::guardar(std::span<const std::uint8_t> dados) {
  if (w.empty()) return f->escrever(dados);
  // Small messages gather in the buffer; one that does not fit goes out after it, whole when it is
  // at least as large as the buffer.
  if (wUsado + dados.size() > w.size()) {
    if (wUsado > 0) {
      if (Erro e = f->escrever(std::span(w.data(), wUsado))) return e;
      wUsado = 0;
    }
    if (dados.size() >= w.size()) return f->escrever(dados);
  }
  std::copy(dados.begin(), dados.end(), w.begin() + static_cast<std::ptrdiff_t>(wUsado));
  wUsado += dados.size();
  return {};
}

Erro xfer::esvaziar() {
  if (wUsado == 0) return {};
  Erro e = f->escrever(std::span(w.data(), wUsado));
  wUsado = 0;
  return e;
}

Resultado<std::unique_ptr<ArquivoAberto>> xfer::entregar() {
  cancel = true;
  std::lock_guard lk(mu);
  if (!f) return Falha{kArquivoFechado};
  if (Erro e = esvaziar()) {
    std::ignore = f->fechar();
    f.reset();
    return *e;
  }
  return std::move(f);
}

void xfer::close() {
  cancel = true;
  std::lock_guard lk(mu);
  if (!f) return;
  std::ignore = esvaziar();
  std::ignore = f->fechar();
  f.reset();
}

void Transferencias::guardar(std::uint32_t r, std::shared_ptr<xfer> t) {
  std::shared_ptr<xfer> anterior;
  {
    std::lock_guard lk(mu_);
    anterior = std::exchange(tabela_[r], std::move(t));
  }
  if (anterior) anterior->close();
}

std::shared_ptr<xfer> Transferencias::achar(std::uint32_t r) const {
  std::lock_guard lk(mu_);
  auto it = tabela_.find(r);
  return it == tabela_.end() ? nullptr : it->second;
}

void Transferencias::remover(std::uint32_t r, const std::shared_ptr<xfer>& t) {
  std::lock_guard lk(mu_);
  auto it = tabela_.find(r);
  if (it != tabela_.end() && it->second == t) tabela_.erase(it);
}

std::shared_ptr<xfer> Transferencias::tirar(std::uint32_t r) {
  std::lock_guard lk(mu_);
  auto it = tabela_.find(r);
  if (it == tabela_.end()) return nullptr;
  auto t = std::move(it->second);
  tabela_.erase(it);
  return t;
}

void Transferencias::fecharTodas() {
  std::map<std::uint32_t, std::shared_ptr<xfer>> todas;
  {
    std::lock_guard lk(mu_);
    todas.swap(tabela_);
  }
  for (auto& [r, t] : todas) t->close();
}

}  // namespace quorva
