/*
 * File helpers for tests that throw std::runtime_error on failure, so a broken setup stops the
 * test instead of yielding empty data.
 */
#include "support/arquivos.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorva::teste {

std::string lerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("não abriu " + p.string());
  // istreambuf_iterator copies every byte, whitespace and NULs included.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void escreverArquivo(const std::filesystem::path& p, std::string_view conteudo) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  if (!f) throw std::runtime_error("não gravou " + p.string());
}

struct stat estadoArquivo(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) throw std::runtime_error("stat falhou em " + p.string());
  return st;
}

// 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
unsigned modoArquivo(const std::filesystem::path& p) { return estadoArquivo(p).st_mode & 07777; }

}  // namespace quorva::teste
