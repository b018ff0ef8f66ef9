// Opening the data folder to the computer's users, so that programs in their accounts can read the
// status file and leave request files there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/resultado.h"

namespace quorva {

class PastaCompartilhada {
 public:
  virtual ~PastaCompartilhada() = default;
  // Lets every local user read the folder and create files in it; may be called from any thread and
  // again on a folder already open.
  // Windows: icacls with argumentosAbrirAosUsuarios (hidden, waits; exit status decides).
  // Linux: owner root, mode 01777, like /tmp: users create their own files, and the sticky bit stops
  // them from removing or replacing files they do not own.
  virtual Erro abrirAosUsuarios(const std::filesystem::path& pasta) = 0;
};

// {"icacls", pasta, "/grant", "*S-1-5-32-545:(OI)(CI)M"}: modify rights for the local Users group,
// inherited by everything created in the folder.
std::vector<std::string> argumentosAbrirAosUsuarios(const std::filesystem::path& pasta);

}  // namespace quorva
