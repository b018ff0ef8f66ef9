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
#include <vector>

#include "base/resultado.h"
#include "base/sha256.h"
#include "platform/disco.h"

namespace quorva {

// One transfer in progress. A download's file is read by its sending loop; an upload's file is
// written by the control channel's handler, one message after another. close may come from
// another task (cancel, the session's end) at any moment.
struct xfer {
  xfer() = default;
  xfer(const xfer&) = delete;
  xfer& operator=(const xfer&) = delete;
  ~xfer();

  // Writes through the buffer (straight to the file without one) and feeds the digest when there is
  // one; the count written, or the failure.
  Resultado<std::size_t> escrever(std::span<const std::uint8_t> dados);
  // An upload's end: sets cancel, writes out the buffer and hands the file over, still open; when
  // that write fails (or the transfer was closed meanwhile) the file is closed and the failure
  // returned.
  Resultado<std::unique_ptr<ArquivoAberto>> entregar();
  // Sets cancel, writes out the buffer and closes the file, ignoring failures of both. Any number of
  // times, from any thread.
  void close();

  // The open file; none once closed. Guarded by mu.
  std::unique_ptr<ArquivoAberto> f;
  // The write buffer of an upload (capacity fixed at creation); empty capacity for a download.
  std::vector<std::uint8_t> w;
  std::size_t wUsado = 0;
  // SHA-256 of the bytes written, only for an upload that starts at offset 0.
  EstadoSha256 h{nullptr, EVP_MD_CTX_free};
  std::atomic<bool> cancel{false};
  std::atomic<std::int64_t> acked{0};
  std::int64_t limit = 0;
  std::int64_t written = 0;
  // Guards f, w and h against close from another task.
  std::mutex mu;
  // Set by an upload: what pe does once the data is complete (the file written beside the target
  // is moved over it); empty for a download.
  std::function<Erro()> concluir;

 private:
  // Under mu, with f open.
  Erro guardar(std::span<const std::uint8_t> dados);
  Erro esvaziar();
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
  // Closes and removes every transfer (the session's end).
  void fecharTodas();

 private:
  mutable std::mutex mu_;
  std::map<std::uint32_t, std::shared_ptr<xfer>> tabela_;
};

}  // namespace quorva
