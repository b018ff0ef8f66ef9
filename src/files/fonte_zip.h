// libzip over this system's opened files: the package written or read through an opened handle, and
// the files packed into it, opened only while libzip copies them so that a large folder never holds
// more than one of them open.
//
// Threads: an archive and its sources are used by one thread at a time.
#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/posse.h"
#include "base/resultado.h"
#include "platform/disco.h"

namespace quorva {

using PosseZip = PosseC<zip_t, zip_discard>;
using PosseFonteZip = PosseC<zip_source_t, zip_source_free>;

// The first failure of this system's own that a source met; libzip only passes on a generic code,
// so a failed zip_close is reported with this text when there is one.
struct FalhasZip {
  std::optional<Falha> primeira;
  void anotar(const Falha& f) {
    if (!primeira) primeira = f;
  }
};

// A source whose file is opened by abrir when libzip starts reading it and closed when it is done;
// at most `tamanho` bytes are read, so a file that grows while it is copied (the package itself, a
// log) cannot keep the copy going.
using AbrirParaZip = std::function<Resultado<std::unique_ptr<ArquivoAberto>>()>;
Resultado<PosseFonteZip> fonteAdiada(AbrirParaZip abrir, std::int64_t tamanho, std::shared_ptr<FalhasZip> falhas);

// An archive over an open file the caller keeps open until the archive is closed: read, or with
// escrita written anew from offset 0 (the file cut to what was written).
Resultado<PosseZip> abrirZip(ArquivoAberto& arquivo, bool escrita, const std::shared_ptr<FalhasZip>& falhas);

// Text of a libzip error, or of the archive's last error.
std::string textoErroZip(zip_error_t& erro);
std::string textoErroZip(zip_t* zip);

}  // namespace quorva
