#include "platform/linux/caixa_mensagem_linux.h"

#include "platform/linux/ambiente_filho.h"
#include "platform/linux/erro_padrao.h"

namespace quorva {

void CaixaMensagemLinux::mostrar(const std::string& titulo, const std::string& texto) {
  const auto display = sistema_.ambiente("DISPLAY");
  if (display && !display->empty()) {
    PedidoProcesso pedido;
    // --no-markup: the text is shown as it is, never read as Pango markup.
    pedido.argv = {"zenity", "--info", "--no-markup", "--display=" + *display, "--title=" + titulo, "--text=" + texto};
    // The X cookie is in XAUTHORITY, or in ~/.Xauthority when that is unset, so HOME goes too.
    pedido.ambiente = repassarDoAmbiente(sistema_, {"DISPLAY", "XAUTHORITY", "HOME"});
    auto r = processos_.executar(pedido);
    if (r && r->codigo == 0) return;
  }
  escreverErroPadrao(titulo + "\n" + texto + "\n");
}

}  // namespace quorva
