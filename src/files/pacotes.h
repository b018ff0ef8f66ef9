// Folder packages: a folder packed into a zip in the transfer area's outgoing folder for the panel
// to download, and a zip the panel uploaded into the area unpacked into a folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/contexto.h"

namespace quorva {

// Request "zipdir": {"t":"zd","r","path","size","files","skipped"} or er.
void zipPasta(const ContextoArquivos& c, std::uint32_t r, const std::string& p);

// Request "unzip": {"t":"ud","r","files","skipped","bytes","erros"} or er; the package is deleted on
// every way out once it is known to lie in the area.
void unzipPasta(const ContextoArquivos& c, std::uint32_t r, const std::string& p, const std::string& dest);

// The relative path (this system's separators) an entry name may be unpacked to, or none: empty,
// absolute, with ":" or a volume, with a ".." or empty piece.
std::optional<std::string> nomeSeguroNoZip(EstiloCaminho estilo, std::string_view nome);

}  // namespace quorva
