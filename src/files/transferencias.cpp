/*
 * Gives each transfer one mutex over its file, write buffer and digest. Writes pass through the
 * buffer, and terminarDados or close flush it. The session table maps request numbers to shared
 * transfers. It swaps entries under its own lock but closes them only after releasing it, so a
 * transfer's mu is never taken while the table lock is held.
 */
#include "files/transferencias.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace quorva {

xfer::~xfer() { close(); }

Resultado<std::size_t> xfer::escrever(std::span<const std::uint8_t> dados) {
  std::lock_guard lk(mu);
  if (!f) return Falha{kArquivoFechado};
  if (Erro e = guardar(dados)) return *e;
  // The digest is fed only after guardar succeeded, so it covers exactly the bytes accepted.
  if (h && !dados.empty()) EVP_DigestUpdate(h.get(), dados.data(), dados.size());
  return dados.size();
}

Erro xfer::guardar(std::span<const std::uint8_t> dados) {
  // A download (capacity 0) writes straight through.
  if (capacidadeW == 0) return f->escrever(dados);
  // Small messages gather in the buffer; one that does not fit goes out after it, whole when it is
  // at least as large as the buffer.
  if (w.size() + dados.size() > capacidadeW) {
    if (Erro e = esvaziar()) return e;
    if (dados.size() >= capacidadeW) return f->escrever(dados);
  }
  if (w.capacity() < capacidadeW) w.reserve(capacidadeW);
  w.insert(w.end(), dados.begin(), dados.end());
  return {};
}

Erro xfer::esvaziar() {
  if (w.empty()) return {};
  Erro e = f->escrever(w);
  w.clear();
  return e;
}

void xfer::devolverBuffer() { std::vector<std::uint8_t>().swap(w); }

Erro xfer::terminarDados() {
  // Set before waiting for mu, so dadosEnvio drops new data even while a write still holds the
  // lock.
  concluindo = true;
  std::lock_guard lk(mu);
  if (!f) return Falha{kArquivoFechado};
  Erro e = esvaziar();
  devolverBuffer();
  if (e) {
    // After a failed flush the file is dropped, so later comArquivo calls fail with
    // kArquivoFechado.
    std::ignore = f->fechar();
    f.reset();
  }
  return e;
}

void xfer::close() {
  // Set before taking mu, so a loop polling cancel sees it while another task holds the lock.
  cancel = true;
  std::lock_guard lk(mu);
  if (!f) return;
  std::ignore = esvaziar();
  devolverBuffer();
  std::ignore = f->fechar();
  f.reset();
}

void Transferencias::guardar(std::uint32_t r, std::shared_ptr<xfer> t) {
  std::shared_ptr<xfer> anterior;
  {
    std::lock_guard lk(mu_);
    anterior = std::exchange(tabela_[r], std::move(t));
  }
  // Closed outside mu_, so close's mu never nests inside the table lock.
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
  // Compares the pointer, so a newer transfer stored under r survives.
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

std::size_t Transferencias::contar(const std::function<bool(std::uint32_t, const xfer&)>& conta) const {
  std::lock_guard lk(mu_);
  return static_cast<std::size_t>(
      std::count_if(tabela_.begin(), tabela_.end(), [&](const auto& par) { return conta(par.first, *par.second); }));
}

void Transferencias::fecharTodas() {
  // Empties the table under the lock, then closes each transfer outside it.
  std::map<std::uint32_t, std::shared_ptr<xfer>> todas;
  {
    std::lock_guard lk(mu_);
    todas.swap(tabela_);
  }
  for (auto& [r, t] : todas) t->close();
}

}  // namespace quorva
