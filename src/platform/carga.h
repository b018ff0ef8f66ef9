// Processor and memory load of the whole computer. Implemented once per operating system.
// Every method may be called from any thread.
#pragma once

#include <cstdint>
#include <ostream>

#include "base/resultado.h"

namespace quorva {

// Processor time spent since boot, summed over all processors, in the system's own unit (only
// differences between two readings are meaningful).
// Windows: GetSystemTimes; ocioso = idle, ocupado = kernel + user − idle (kernel time includes
// idle time), in 100-ns units.
// Linux: the "cpu" line of /proc/stat; ocioso = idle + iowait, ocupado = the other states
// (user, nice, system, irq, softirq, steal), in clock ticks.
struct TemposCpu {
  std::uint64_t ocioso = 0;
  std::uint64_t ocupado = 0;
  bool operator==(const TemposCpu&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TemposCpu& t) {
  return os << "TemposCpu{ocioso=" << t.ocioso << ", ocupado=" << t.ocupado << "}";
}

class Carga {
 public:
  virtual ~Carga() = default;

  virtual Resultado<TemposCpu> temposCpu() = 0;
  // Percentage of physical memory in use, 0 to 100.
  // Windows: dwMemoryLoad of GlobalMemoryStatusEx.
  // Linux: 100 × (MemTotal − MemAvailable) / MemTotal from /proc/meminfo.
  virtual Resultado<int> cargaMemoria() = 0;
};

}  // namespace quorva
