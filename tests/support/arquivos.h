// Small file helpers for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorva::teste {

// The whole file as bytes; throws when it cannot be read.
std::string lerArquivo(const std::filesystem::path& p);
// Creates or replaces the file with exactly these bytes; throws on failure.
void escreverArquivo(const std::filesystem::path& p, std::string_view conteudo);
// The permission bits (e.g. 0600) of the file itself.
unsigned modoArquivo(const std::filesystem::path& p);

}  // namespace quorva::teste
