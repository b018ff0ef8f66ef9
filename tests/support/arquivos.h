// Small file helpers for tests.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorva::teste {

// The whole file as bytes; throws when it cannot be read.
std::string lerArquivo(const std::filesystem::path& p);
// Creates or replaces the file with exactly these bytes; throws on failure.
void escreverArquivo(const std::filesystem::path& p, std::string_view conteudo);
// lstat of the path itself (a link is not followed); throws on failure.
struct stat estadoArquivo(const std::filesystem::path& p);
// The permission bits (e.g. 0600) of the file itself.
unsigned modoArquivo(const std::filesystem::path& p);

// Sets the process umask while it lives and puts the previous one back.
class UmaskTemporaria {
 public:
  explicit UmaskTemporaria(mode_t mascara) : anterior_(::umask(mascara)) {}
  ~UmaskTemporaria() { ::umask(anterior_); }
  UmaskTemporaria(const UmaskTemporaria&) = delete;
  UmaskTemporaria& operator=(const UmaskTemporaria&) = delete;

 private:
  mode_t anterior_;
};

}  // namespace quorva::teste
