/*
 * Builds X11 desk states and captures for the desktop facility. Each capture's backend description
 * is logged only when it differs from the one last logged, compared under muEscolha_. Input
 * injection always yields null here.
 */
#include "platform/linux/mesa_x11.h"

#include "base/registro.h"
#include "platform/captura.h"
#include "platform/injecao.h"
#include "platform/linux/captura_x11.h"
#include "platform/linux/estado_mesa_x11.h"

namespace quorva {

std::unique_ptr<EstadoMesa> MesaX11::novoEstado() { return std::make_unique<EstadoMesaX11>(); }

std::unique_ptr<Captura> MesaX11::criarCaptura(EstadoMesa& estado) {
  // The downcast holds only for states made by novoEstado().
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

// Input arrives with its backend.
std::unique_ptr<Injetor> MesaX11::criarInjetor(EstadoMesa&) { return nullptr; }

}  // namespace quorva
