#include "screen/cpu.h"

#include "base/tarefas.h"

namespace quorva {

int cargaEntre(const TemposCpu& anterior, const TemposCpu& atual) {
  const std::uint64_t ocupado = atual.ocupado > anterior.ocupado ? atual.ocupado - anterior.ocupado : 0;
  const std::uint64_t ocioso = atual.ocioso > anterior.ocioso ? atual.ocioso - anterior.ocioso : 0;
  const std::uint64_t total = ocupado + ocioso;
  if (total == 0) return 0;
  return static_cast<int>(ocupado * 100 / total);
}

MedidorCpu::MedidorCpu(Carga& carga, std::chrono::milliseconds periodo) : carga_(carga), periodo_(periodo) {}

MedidorCpu::~MedidorCpu() {
  tarefa_.request_stop();
  if (tarefa_.joinable()) tarefa_.join();
}

Resultado<int> MedidorCpu::cpuMedirDelta() {
  auto agora = carga_.temposCpu();
  if (!agora) return agora.falha();
  std::lock_guard trava(muAnterior_);
  const int carga = cargaEntre(anterior_, *agora);
  anterior_ = *agora;
  return carga;
}

int MedidorCpu::cpuPercent() {
  std::call_once(inicio_, [this] {
    [[maybe_unused]] auto primeira = cpuMedirDelta();
    tarefa_ = std::jthread([this](std::stop_token parar) { medir(std::move(parar)); });
  });
  return valor_.load();
}

void MedidorCpu::medir(std::stop_token parar) {
  while (!dormirOuParar(parar, periodo_)) {
    if (auto c = cpuMedirDelta()) valor_.store(*c);
  }
}

}  // namespace quorva
