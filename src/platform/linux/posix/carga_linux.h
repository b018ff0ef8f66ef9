// Processor and memory load on Linux, read from procfs.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/carga.h"

namespace quorva {

class CargaLinux final : public Carga {
 public:
  // The files are parameters so that tests can give their own.
  explicit CargaLinux(std::filesystem::path procStat = "/proc/stat",
                      std::filesystem::path procMeminfo = "/proc/meminfo");

  Resultado<TemposCpu> temposCpu() override;
  Resultado<int> cargaMemoria() override;

 private:
  const std::filesystem::path procStat_;
  const std::filesystem::path procMeminfo_;
};

// The aggregate "cpu" line of /proc/stat: "cpu user nice system idle [iowait irq softirq steal
// guest guest_nice]". Guest time is already counted in user and nice, so it is left out.
Resultado<TemposCpu> temposDaLinhaCpu(std::string_view linha);

// 100 × (MemTotal − MemAvailable) / MemTotal from the text of /proc/meminfo.
Resultado<int> cargaDoMeminfo(std::string_view texto);

}  // namespace quorva
