// The clipboard on X11: the CLIPBOARD selection of the display the desktop task's EstadoMesaX11 is
// attached to, through a SelecaoX11 (its own connection and event loop) that is opened again
// whenever the attachment moves to another display or the connection is lost.
//
// Threads: as AreaTransferencia says, the EstadoMesaX11's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/area_transferencia.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/selecao_x11.h"

namespace quorva {

class AreaTransferenciaX11 final : public AreaTransferencia {
 public:
  explicit AreaTransferenciaX11(EstadoMesaX11& estado);

  std::uint32_t sequencia() override;
  Resultado<std::string> lerTexto() override;
  Erro gravarTexto(std::string_view texto) override;
  Erro gravarArquivos(const std::vector<std::string>& caminhos) override;
  Resultado<std::optional<std::vector<std::string>>> arquivosDiretos() override;
  Resultado<std::vector<std::string>> arquivosDoDono() override;
  std::vector<std::string> formatos() override;

 private:
  // The selection of the display the EstadoMesa is attached to now; null when it cannot be reached.
  SelecaoX11* selecao();

  EstadoMesaX11& estado_;
  std::uint64_t geracao_ = 0;
  std::unique_ptr<SelecaoX11> selecao_;
  // sequencia(): the changes counted by earlier connections, plus one for each move to another.
  std::uint64_t mudancasAnteriores_ = 0;
  std::uint64_t ultimasMudancas_ = 0;
};

}  // namespace quorva
