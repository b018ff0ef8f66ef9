// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>

namespace quorva::teste {

class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return caminho_ / p; }

 private:
  std::filesystem::path caminho_;
};

}  // namespace quorva::teste
