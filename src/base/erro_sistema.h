// The one way an errno value becomes text.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "base/resultado.h"

namespace quorva {

// The system's text for an errno value; safe from any thread.
inline std::string textoErrno(int erro) { return std::generic_category().message(erro); }

// "contexto: <text of erro>".
inline Falha falhaErrno(std::string_view contexto, int erro) {
  std::string texto(contexto);
  texto += ": ";
  texto += textoErrno(erro);
  return Falha{std::move(texto)};
}

}  // namespace quorva
