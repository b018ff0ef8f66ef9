// The quality log, qualidade.log beside the executable: rotated at 256 KiB into one older
// generation (qualidade.log.1); files older than 7 days are removed at first use.
//
// Every method may be called from any thread; muQualidade serialises writers, rotation included.
// Nothing here ever reports a failure: a log that cannot be written is skipped and retried at the
// next line.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/formato.h"
#include "platform/arquivo_log.h"

namespace quorva {

inline constexpr std::uintmax_t limiteQualidadeBytes = 262144;
inline constexpr std::chrono::seconds idadeMaximaQualidade{604800};

// One quality log in one folder. The process uses a single instance (see logQ); tests make their own.
class LogQualidade {
 public:
  explicit LogQualidade(std::filesystem::path pasta);
  LogQualidade(const LogQualidade&) = delete;
  LogQualidade& operator=(const LogQualidade&) = delete;

  // Appends "YYYY-MM-DD HH:MM:SS texto\n" in one write.
  void escrever(std::string_view texto) noexcept;

 private:
  void removerAntigos();
  bool abrir();
  bool rodar();

  const std::filesystem::path pasta_;
  std::mutex muQualidade_;
  bool antigosRemovidos_ = false;  // the age limit applies once per instance
  std::shared_ptr<ArquivoLog> arquivo_;  // empty until opened, and after a failed reopen
  std::uintmax_t proximaRotacao_ = limiteQualidadeBytes;  // size past which the file rotates
};

// Sets the folder of the process-wide quality log (exeDir, at start-up). Lines logged before are
// dropped. Setting it again starts a fresh log in the new folder.
void definirPastaQualidade(std::filesystem::path pasta);

// One line to the process-wide quality log.
void logQLinha(std::string_view texto) noexcept;

template <class... A>
void logQ(std::string_view fmt, const A&... valores) noexcept {
  try {
    logQLinha(formatar(fmt, valores...));
  } catch (...) {
    // A log line is never worth disturbing the caller.
  }
}

}  // namespace quorva
