// The desktop facility on X11: deskStates, capture and input of the active session's display.
#pragma once

#include <mutex>
#include <string>

#include "platform/mesa.h"

namespace quorva {

class MesaX11 final : public Mesa {
 public:
  std::unique_ptr<EstadoMesa> novoEstado() override;
  // XShm, or XGetImage where the server does not grant it; estado must be one of novoEstado()'s.
  std::unique_ptr<Captura> criarCaptura(EstadoMesa& estado) override;
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa& estado) override;

 private:
  std::mutex muEscolha_;
  std::string escolhaLogada_;  // the capture backend last written to the log
};

}  // namespace quorva
