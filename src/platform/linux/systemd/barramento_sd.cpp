#include "platform/linux/systemd/barramento_sd.h"

#include "base/erro_sistema.h"

namespace quorva {

std::string ErroSd::texto(int r) const {
  if (e_.message != nullptr && e_.message[0] != '\0') return e_.message;
  if (e_.name != nullptr) return e_.name;
  return textoErrno(-r);
}

Resultado<BarramentoSd> abrirBarramentoSistema() {
  sd_bus* bruto = nullptr;
  const int r = sd_bus_open_system(&bruto);
  BarramentoSd bus(bruto);
  if (r < 0) return falhaSd("não consegui conectar ao barramento do sistema", r);
  return bus;
}

std::string textoErrnoSd(int r) { return textoErrno(-r); }

Falha falhaSd(std::string_view contexto, int r) { return falhaErrno(contexto, -r); }

}  // namespace quorva
