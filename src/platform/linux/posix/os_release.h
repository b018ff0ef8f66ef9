// The distribution's own name, from the os-release file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorva {

// PRETTY_NAME of an os-release text, unquoted and unescaped; empty when absent or empty.
std::string nomeDoOsRelease(std::string_view texto);

// nomeDoOsRelease of the first of the files that can be read; empty when none can.
std::string nomeDistribuicao(std::initializer_list<std::filesystem::path> arquivos = {"/etc/os-release",
                                                                                       "/usr/lib/os-release"});

}  // namespace quorva
