// What the disk backend does with raw descriptors: regular files opened without ever opening
// anything else, and the path the kernel reports for a handle.
#pragma once

#include <string>
#include <string_view>

#include "base/resultado.h"
#include "platform/linux/posix/descritor.h"

namespace quorva {

// "não foi possível <acao> <exibido>: <system text>".
Falha falhaDisco(std::string_view acao, const std::string& exibido, int erro);

// The regular file `nome` relative to the folder descriptor `pasta` (or AT_FDCWD), opened with
// `acesso` (O_RDONLY, O_RDWR). The name is first opened as a bare reference, which never blocks nor
// starts a device; only a regular file is then reopened through that reference, so what was
// checked is what gets opened. With seguirLinks false a link in the last element is refused.
// A file with several hard links is refused for writing.
// `exibido` names the file in messages.
Resultado<Descritor> abrirRegular(int pasta, const std::string& nome, int acesso, bool seguirLinks,
                                  const std::string& exibido);

// The absolute path the kernel reports now for `fd`; a failure when the file or folder was deleted
// or has no path in this process's view of the filesystem.
Resultado<std::string> caminhoDoDescritor(int fd, const std::string& exibido);

}  // namespace quorva
