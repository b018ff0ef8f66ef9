// Reading a whole small text file (procfs, os-release).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/resultado.h"

namespace quorva {

inline Resultado<std::string> lerTexto(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return Falha{"não consegui abrir " + p.string()};
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return Falha{"não consegui ler " + p.string()};
  return std::move(ss).str();
}

}  // namespace quorva
