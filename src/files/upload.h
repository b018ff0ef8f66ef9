// Upload on the control channel: put, data messages (tag 2), pe; the size probe pq for resuming.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "files/contexto.h"
#include "files/transferencias.h"

namespace quorva {

inline constexpr std::size_t kBufferEnvio = 1048576;

// Uploads one session may have open at once, from pa until pe's reply (a resumed upload's file is
// read back after pe) or the upload's other end; a put beyond it is refused. Each holds its file and
// the target's folder open and, once data arrives, a write buffer of kBufferEnvio: at the eight
// sessions an agent serves that is 128 descriptors and 64 MiB at most, which leaves most of the
// service's 1,024 descriptors (systemd's default) to the sessions themselves and their downloads.
// The panel sends a file per request and a handful at once for the clipboard; data for several
// uploads shares one channel, so more at once would not go faster.
inline constexpr std::size_t kEnviosAbertos = 8;

// Request "pq": {"t":"pq","r","size"} with the size an upload to p would resume from, -1 when none.
void pq(const ContextoArquivos& c, std::uint32_t r, const std::string& p);

// Request "put" (inline): pa when ready for data, er otherwise; among the refusals, an offset beyond
// the declared size, kEnviosAbertos uploads open already, and a number or target whose upload is
// still being finished after its pe.
void putStart(const ContextoArquivos& c, std::uint32_t r, const std::string& p, std::int64_t size, std::int64_t off);

// A binary message of the control channel (inline): upload data when longer than 5 bytes and tagged
// 2, otherwise ignored.
void dadosEnvio(const ContextoArquivos& c, std::span<const std::uint8_t> mensagem);

// Request "pe" (inline): the upload's data is complete. Returns the upload for concluirEnvio, to be
// run on a task of its own, which replies; nothing when pe was answered here with er (no such
// upload, or its last data could not be written). The upload stays in the table, closed by cancel
// or the session's end like an open one, until concluirEnvio is done with it.
std::shared_ptr<xfer> putEnd(const ContextoArquivos& c, std::uint32_t r);

// The rest of pe: the digest of the whole stored file (a resumed upload's file is read back from its
// first byte), the file closed and moved over its target, the upload removed from the table, then
// pr with the digest and size, or er. Stops without a reply, leaving the file written so far, when
// the upload is closed meanwhile.
void concluirEnvio(const ContextoArquivos& c, std::uint32_t r, const std::shared_ptr<xfer>& t);

}  // namespace quorva
