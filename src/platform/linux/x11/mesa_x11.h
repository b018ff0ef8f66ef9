// The desktop facility on X11: deskStates, capture, input and clipboard of the active session's
// display.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/mesa.h"

namespace quorva {

// Where the input block writes down the devices it disabled: under /run, which only root may write
// and which is emptied at boot, when every X server starts afresh with its devices enabled.
inline const std::filesystem::path kRegistroBloqueioPadrao = "/run/RadiruZizoAccess/dispositivos-bloqueados";

class MesaX11 final : public Mesa {
 public:
  explicit MesaX11(std::filesystem::path registroBloqueio = kRegistroBloqueioPadrao)
      : registroBloqueio_(std::move(registroBloqueio)) {}
  std::unique_ptr<EstadoMesa> novoEstado() override;
  // XShm, or XGetImage where the server does not grant it; estado must be one of novoEstado()'s.
  std::unique_ptr<Captura> criarCaptura(EstadoMesa& estado) override;
  // The XTest injection of the connection `estado` is attached to; nothing while it has none.
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa& estado) override;
  bool bloqueioDeixado() override;
  // The CLIPBOARD selection of the display `estado` is attached to; nothing while it has none.
  std::unique_ptr<AreaTransferencia> criarAreaTransferencia(EstadoMesa& estado) override;

 private:
  const std::filesystem::path registroBloqueio_;
  std::mutex muEscolha_;
  std::string escolhaLogada_;  // the capture backend last written to the log
};

}  // namespace quorva
