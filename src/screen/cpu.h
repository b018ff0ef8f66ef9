// Processor load of the computer over the last second, for the statistics and rate control.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/resultado.h"
#include "platform/carga.h"

namespace quorva {

// Where readers get the load from; lets tests of the readers use a fixed value.
class FonteCpu {
 public:
  virtual ~FonteCpu() = default;
  // Percentage 0 to 100. May be called from any thread.
  virtual int cpuPercent() = 0;
};

// Busy share of the time between two readings: Δbusy × 100 / (Δbusy + Δidle), 0 when no time
// passed. A counter that went backwards (Linux iowait may) counts as no change rather than as a
// huge wrapped difference.
int cargaEntre(const TemposCpu& anterior, const TemposCpu& atual);

// cpuPercent for the whole process: one instance, shared by its readers.
//
// The first cpuPercent() primes the previous reading and starts the measuring task, which stores a
// new percentage every period until the object is destroyed. A reading that fails leaves the
// stored value as it was. The destructor stops the task without waiting out the period.
class MedidorCpu final : public FonteCpu {
 public:
  explicit MedidorCpu(Carga& carga, std::chrono::milliseconds periodo = std::chrono::seconds(1));
  ~MedidorCpu() override;
  MedidorCpu(const MedidorCpu&) = delete;
  MedidorCpu& operator=(const MedidorCpu&) = delete;

  // The last stored percentage; 0 until the first measurement after priming.
  int cpuPercent() override;

  // One reading: the load since the previous reading, which it replaces. Any thread.
  Resultado<int> cpuMedirDelta();

 private:
  void medir(std::stop_token parar);

  Carga& carga_;
  const std::chrono::milliseconds periodo_;
  std::mutex muAnterior_;
  TemposCpu anterior_;  // muAnterior_
  std::atomic<int> valor_{0};
  std::once_flag inicio_;
  std::jthread tarefa_;  // last: stopped and joined before the members it uses go
};

}  // namespace quorva
