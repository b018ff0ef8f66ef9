#include "platform/linux/x11/caixa_mensagem_linux.h"

#include "platform/linux/posix/ambiente_filho.h"
#include "platform/linux/posix/erro_padrao.h"

namespace quorva {

std::vector<std::string> CaixaMensagemLinux::comandoDesacoplado(const std::string& titulo, const std::string& texto) {
  const auto display = sistema_.ambiente("DISPLAY");
  if (!display || display->empty()) return {};
  // --no-markup: the text is shown as it is, never read as Pango markup.
  return {"zenity", "--info", "--no-markup", "--display=" + *display, "--title=" + titulo, "--text=" + texto};
}

void CaixaMensagemLinux::mostrar(const std::string& titulo, const std::string& texto) {
  auto argv = comandoDesacoplado(titulo, texto);
  if (!argv.empty()) {
    PedidoProcesso pedido;
    pedido.argv = std::move(argv);
    // The X cookie is in XAUTHORITY, or in ~/.Xauthority when that is unset, so HOME goes too.
    pedido.ambiente = repassarDoAmbiente(sistema_, {"DISPLAY", "XAUTHORITY", "HOME"});
    auto r = processos_.executar(pedido);
    if (r && r->codigo == 0) return;
  }
  escreverErroPadrao(titulo + "\n" + texto + "\n");
}

}  // namespace quorva
