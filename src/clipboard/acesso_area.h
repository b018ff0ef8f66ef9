// Reading and writing the user's clipboard on the desktop task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "clipboard/ambiente_area.h"

namespace quorva {

// A text of this many bytes (UTF-8) or more is neither written nor announced.
inline constexpr std::size_t kTextoGrandeDemais = 1048577;

inline constexpr std::string_view kSemRespostaArea = "a área de transferência do cliente não respondeu a tempo";

// sequenciaAreaTransf: 0 when the desktop task did not run the request or has no desktop.
std::uint32_t sequenciaAreaTransf(TarefaMesa& mesa);

// The clipboard's text; empty and no error when the desktop task did not run the request.
Resultado<std::string> textoDaAreaDeTransferencia(TarefaMesa& mesa);

// Puts the text on the clipboard, up to 3 attempts 250 ms apart. On success the text becomes
// ultimoTexto and the time ultimaEscrita. A text holding a NUL character is refused at once.
Erro definirTextoNaAreaDeTransferencia(AmbienteArea& a, std::string_view texto);

// Puts the files on the clipboard as a file list, up to 3 attempts 300 ms apart. Every path must lie
// inside the transfer area (else the permission-denied error) and exist (else that error). On
// success the time becomes ultimaEscrita.
Erro definirArquivosNaAreaDeTransferencia(AmbienteArea& a, const std::vector<std::string>& caminhos);

}  // namespace quorva
