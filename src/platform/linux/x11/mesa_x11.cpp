#include "platform/linux/x11/mesa_x11.h"

#include <system_error>

#include "base/registro.h"
#include "platform/area_transferencia.h"
#include "platform/captura.h"
#include "platform/injecao.h"
#include "platform/linux/x11/area_x11.h"
#include "platform/linux/x11/captura_x11.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/injetor_x11.h"

namespace quorva {

std::unique_ptr<EstadoMesa> MesaX11::novoEstado() { return std::make_unique<EstadoMesaX11>(); }

std::unique_ptr<Captura> MesaX11::criarCaptura(EstadoMesa& estado) {
  auto captura = CapturaX11::criar(static_cast<EstadoMesaX11&>(estado));
  if (!captura) return nullptr;
  const std::string escolha = captura->descricao();
  const std::lock_guard<std::mutex> l(muEscolha_);
  if (escolha != escolhaLogada_) {
    logar("captura:", escolha);
    escolhaLogada_ = escolha;
  }
  return captura;
}

std::unique_ptr<Injetor> MesaX11::criarInjetor(EstadoMesa& estado) {
  // Every EstadoMesa of this facility is an EstadoMesaX11.
  auto& x11 = static_cast<EstadoMesaX11&>(estado);
  if (!x11.conexao()) return nullptr;
  return std::make_unique<InjetorX11>(x11, registroBloqueio_);
}

std::unique_ptr<AreaTransferencia> MesaX11::criarAreaTransferencia(EstadoMesa& estado) {
  auto& x11 = static_cast<EstadoMesaX11&>(estado);
  if (!x11.conexao()) return nullptr;
  return std::make_unique<AreaTransferenciaX11>(x11);
}

bool MesaX11::bloqueioDeixado() {
  std::error_code ec;
  return std::filesystem::exists(registroBloqueio_, ec);
}

}  // namespace quorva
