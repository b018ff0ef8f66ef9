// What a child process starts with on Linux: a minimal environment and a program found through a
// fixed PATH, never through ours. The agent runs as root; an inherited PATH or variable (a secret, a
// library path, a locale file path) must not decide what runs or what it reads.
// Every function here may be called from any thread; they read the environment, which nothing in the
// agent changes after start-up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "platform/sistema.h"

namespace quorva {

// The PATH every child gets, and the one argv[0] is looked up in.
inline constexpr std::string_view kPathSeguro = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// PATH=kPathSeguro, LANG (ours, or C.UTF-8), LC_ALL when we have it, then the caller's NAME=VALUE
// entries; an entry replaces an earlier one of the same name. An entry without a name or without
// "=" is an error (which never quotes it: it may hold a secret).
Resultado<std::vector<std::string>> ambienteDoFilho(const std::vector<std::string>& pedidas);

// NAME=VALUE for each of these variables that this process has, for a caller to pass on by name.
std::vector<std::string> repassarDoAmbiente(Sistema& sistema, std::initializer_list<const char*> nomes);

// The file to execute for argv[0]: itself when it holds a slash, otherwise the first executable
// regular file of that name in kPathSeguro. Fails with the text of ENOENT (none found) or EACCES
// (found only without execute permission), as the exec family would.
Resultado<std::string> localizarPrograma(const std::string& programa);

}  // namespace quorva
