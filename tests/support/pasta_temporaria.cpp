/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp, and removes it
 * recursively on destruction, ignoring removal errors.
 */
#include "support/pasta_temporaria.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quorva::teste {

PastaTemporaria::PastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "quorva-teste-XXXXXX").string();
  if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp falhou");
  caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
  std::error_code ec;
  std::filesystem::remove_all(caminho_, ec);
}

}  // namespace quorva::teste
