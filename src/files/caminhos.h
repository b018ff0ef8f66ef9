// Path texts: the syntactic judgement and canonical form of a path in this system's syntax, and
// the few text operations the file requests need. Nothing here touches the disk.
#pragma once

#include <string>
#include <string_view>

#include "base/resultado.h"
#include "platform/disco.h"

namespace quorva {

// Windows paths: the tests and canonical form of the path policy, first failing test deciding the
// refusal's reason ("vazio", "caractere de controle", "dispositivo", "caminho especial",
// "rede/UNC", "caminho não absoluto", "fluxo alternativo", "nome reservado do Windows"). A
// \\?\ drive path loses its prefix. Example: c:/Users//ana/./docs/../fotos. -> C:\Users\ana\fotos.
Resultado<std::string> normalizarWindows(std::string_view caminho);

// POSIX paths, judged the same way where the Windows tests apply: empty or with a NUL "vazio", a
// control character "caractere de controle", not starting with "/" "caminho não absoluto"; empty
// pieces and "." skipped, ".." folds (nothing above the root). Example: //a/./b/../c/ -> /a/c.
Resultado<std::string> normalizarPosix(std::string_view caminho);

// normalizarWindows or normalizarPosix.
Resultado<std::string> normalizar(EstiloCaminho estilo, std::string_view caminho);

// Whether caminho is base itself or lies inside it (both already normalised; trailing separators of
// base ignored). Windows compares without regard to letter case (Unicode lower-case mapping); POSIX
// names are case-sensitive, so there the comparison is exact.
bool abaixo(EstiloCaminho estilo, std::string_view caminho, std::string_view base);

// The separator: '\\' or '/'.
char separador(EstiloCaminho estilo);

// base joined with a relative path (its separators already this system's).
std::string juntar(EstiloCaminho estilo, std::string_view base, std::string_view relativo);

// The folder above caminho (a normalised path), or caminho itself at the root.
std::string pai(EstiloCaminho estilo, std::string_view caminho);

// The last element of caminho; empty at the root.
std::string ultimoElemento(EstiloCaminho estilo, std::string_view caminho);

// Lexical clean-up of a path as sent (separators unified, ".", ".." and doubled separators folded,
// no trailing separator except at the root), with no judgement: the form echoed to the panel.
std::string limpar(EstiloCaminho estilo, std::string_view caminho);

}  // namespace quorva
