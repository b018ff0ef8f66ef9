// Message boxes that leave a trace in the installer log.
#pragma once

#include <string>
#include <string_view>

#include "platform/plataforma.h"

namespace quorva {

inline constexpr std::string_view kTituloPrograma = "RadiruZizo Access";

// Cuts a connection text, and everything after it, out of a text about to be logged.
std::string semSegredoNoLog(std::string_view texto);

// "mensagem: <title> | <text without secrets, line feeds as ' / '>": what msgBox logs.
std::string linhaMensagem(std::string_view titulo, std::string_view texto);

// Logs linhaMensagem to the installer log, then shows the box and returns when the person closes it.
void msgBox(Plataforma& plataforma, std::string_view titulo, std::string_view texto);

}  // namespace quorva
