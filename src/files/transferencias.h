// The transfers of one session, downloads and uploads, under their request numbers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <string>
#include <vector>

#include "base/resultado.h"
#include "base/sha256.h"
#include "platform/disco.h"

namespace quorva {

inline constexpr const char* kArquivoFechado = "arquivo fechado";

// One transfer in progress. A download's file is read by its sending loop; an upload's file is
// written by the control channel's handler, one message after another, and after pe is finished on
// a task of its own. close may come from another task (cancel, the session's end) at any moment.
struct xfer {
  xfer() = default;
  xfer(const xfer&) = delete;
  xfer& operator=(const xfer&) = delete;
  ~xfer();

  // Writes through the buffer (straight to the file without one) and feeds the digest when there is
  // one; the count written, or the failure.
  Resultado<std::size_t> escrever(std::span<const std::uint8_t> dados);
  // An upload's data is complete (pe): sets concluindo, writes out the buffer and gives it back.
  // When that write fails the file is closed and the failure returned; the file stays open
  // otherwise, for the task that finishes the upload.
  Erro terminarDados();
  // Runs uso on the open file under mu, so that close from another task comes before or after it,
  // never during; a failure, without running it, once the file is closed.
  template <class Uso>
  std::invoke_result_t<Uso&, ArquivoAberto&> comArquivo(Uso&& uso) {
    std::lock_guard lk(mu);
    if (!f) return Falha{kArquivoFechado};
    return uso(*f);
  }
  // Sets cancel, writes out the buffer and closes the file, ignoring failures of both. Any number of
  // times, from any thread.
  void close();

  // The open file; none once closed. Guarded by mu.
  std::unique_ptr<ArquivoAberto> f;
  // An upload's write buffer: holds up to capacidadeW bytes before they go to the file. Taken when
  // the first message waits in it and given back when the upload ends, so an upload opened without
  // data costs none. Guarded by mu.
  std::vector<std::uint8_t> w;
  // Fixed before the transfer is stored: the buffer's size for an upload, 0 for a download.
  std::size_t capacidadeW = 0;
  // Fixed before the transfer is stored: an upload's target (the final path checar gave).
  std::string alvo;
  // SHA-256 of the bytes written, only for an upload that starts at offset 0.
  EstadoSha256 h{nullptr, EVP_MD_CTX_free};
  std::atomic<bool> cancel{false};
  // pe came: the upload is being finished on a task; later data is dropped.
  std::atomic<bool> concluindo{false};
  std::atomic<std::int64_t> acked{0};
  std::int64_t limit = 0;
  std::int64_t written = 0;
  // Guards f, w and h against close from another task.
  std::mutex mu;
  // Set by an upload: what pe does once the data is complete (the file written beside the target
  // is moved over it); empty for a download.
  std::function<Erro()> concluir;

  bool ehEnvio() const { return capacidadeW > 0; }

 private:
  // Under mu, with f open.
  Erro guardar(std::span<const std::uint8_t> dados);
  Erro esvaziar();
  void devolverBuffer();
};

// The session's table: concurrent, keyed by the request number. Storing under a number in use
// replaces (and closes) the transfer that was there.
class Transferencias {
 public:
  void guardar(std::uint32_t r, std::shared_ptr<xfer> t);
  std::shared_ptr<xfer> achar(std::uint32_t r) const;
  // Removes r only when it still holds t (a newer transfer under the same number stays).
  void remover(std::uint32_t r, const std::shared_ptr<xfer>& t);
  // Removes and returns r.
  std::shared_ptr<xfer> tirar(std::uint32_t r);
  // How many transfers `conta` counts. It runs under the table's lock, so it may read only what is
  // fixed before a transfer is stored and its atomics, never take a transfer's mu.
  std::size_t contar(const std::function<bool(std::uint32_t, const xfer&)>& conta) const;
  // Closes and removes every transfer (the session's end).
  void fecharTodas();

 private:
  mutable std::mutex mu_;
  std::map<std::uint32_t, std::shared_ptr<xfer>> tabela_;
};

}  // namespace quorva
