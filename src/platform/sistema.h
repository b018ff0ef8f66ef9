// Facts about the running system and process. Implemented once per operating system.
// Every method may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorva {

// The true version of the operating system (not a compatibility-shimmed one).
// On Windows: major, minor and build from RtlGetVersion. On Linux: the kernel release
// (6.1.0 gives major 6, minor 1, build 0).
struct VersaoSO {
  enum class Familia { windows, linux };
  Familia familia = Familia::linux;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

// "Windows" or "Linux": the word the start-up line uses before the version.
const char* nomeFamilia(VersaoSO::Familia f);

class Sistema {
 public:
  virtual ~Sistema() = default;

  virtual VersaoSO versao() = 0;
  // Whether this process runs with administrator rights (elevated token; effective root on Linux).
  // A failure while asking counts as false.
  virtual bool elevado() = 0;
  virtual std::string nomeHost() = 0;
  // Path the system reports for the current process image.
  virtual std::filesystem::path caminhoExecutavel() = 0;
  // The temporary folder of the running account.
  virtual std::filesystem::path pastaTemporaria() = 0;
  virtual std::optional<std::string> ambiente(const std::string& nome) = 0;
};

}  // namespace quorva
