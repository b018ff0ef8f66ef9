// The desktop facility on X11: deskStates, capture and input of the active session's display.
#pragma once

#include "platform/mesa.h"

namespace quorva {

class MesaX11 final : public Mesa {
 public:
  std::unique_ptr<EstadoMesa> novoEstado() override;
  std::unique_ptr<Captura> criarCaptura(EstadoMesa& estado) override;
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa& estado) override;
};

}  // namespace quorva
