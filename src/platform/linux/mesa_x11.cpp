#include "platform/linux/mesa_x11.h"

#include "platform/captura.h"
#include "platform/injecao.h"
#include "platform/linux/estado_mesa_x11.h"

namespace quorva {

std::unique_ptr<EstadoMesa> MesaX11::novoEstado() { return std::make_unique<EstadoMesaX11>(); }

// Capture and input arrive with their backends.
std::unique_ptr<Captura> MesaX11::criarCaptura(EstadoMesa&) { return nullptr; }
std::unique_ptr<Injetor> MesaX11::criarInjetor(EstadoMesa&) { return nullptr; }

}  // namespace quorva
