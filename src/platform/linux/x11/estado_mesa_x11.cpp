#include "platform/linux/x11/estado_mesa_x11.h"

#include <utility>

namespace quorva {

EstadoMesaX11::EstadoMesaX11() : EstadoMesaX11(OrigemSessaoX11::doSistema()) {}

EstadoMesaX11::EstadoMesaX11(OrigemSessaoX11 origem) : origem_(std::move(origem)) {}

void EstadoMesaX11::attach() {
  const auto sessao = origem_.sessao ? origem_.sessao() : std::nullopt;
  const std::string display = displayAlvo(sessao, origem_.displayProcesso);
  if (display.empty()) return;
  if (conexao_ && !conexao_->verificarPerda() && display == alvo_.display) return;

  // Only a reconnection reads the credentials (a scan of /proc).
  AlvoX11 alvo = alvoPara(sessao, origem_);
  std::shared_ptr<ConexaoX11> nova = ConexaoX11::abrir(alvo.display, alvo.credencial);
  if (!nova) return;
  conexao_ = std::move(nova);
  alvo_ = std::move(alvo);
  ++geracao_;
}

}  // namespace quorva
