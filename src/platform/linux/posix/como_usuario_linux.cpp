// ProcessosLinux::executarComoUsuario: a child in the graphical session's user account.
#include <unistd.h>

#include <memory>
#include <string>

#include "base/formato.h"
#include "platform/linux/posix/processos_linux.h"
#include "platform/linux/posix/usuarios_linux.h"
#include "platform/linux/x11/xauthority_temporario.h"

namespace quorva {

Resultado<SaidaProcesso> ProcessosLinux::executarComoUsuario(const PedidoProcesso& pedido) {
  const auto sessao = origem_.sessao ? origem_.sessao() : std::nullopt;
  if (!sessao) return Falha{"sem usuário na sessão"};
  // The greeter's account is the display manager's, not a person's.
  if (sessao->entrada) return Falha{"sem usuário logado (tela de entrada)"};
  const auto conta = contaDoUsuario(sessao->uid);
  if (!conta) return Falha{formatar("sem usuário logado (%v)", conta.falha().texto)};

  const AlvoX11 alvo = alvoPara(sessao, origem_);
  PedidoProcesso comoUsuario = pedido;
  std::unique_ptr<XauthorityTemporario> xauthority;
  if (alvo.credencial) {
    auto x = XauthorityTemporario::criar(temporaria_, alvo.display, *alvo.credencial, conta->uid, conta->gid);
    if (!x) return x.falha();
    xauthority = std::move(*x);
    comoUsuario.ambiente.push_back("XAUTHORITY=" + xauthority->arquivo().string());
  }
  comoUsuario.ambiente.push_back("DISPLAY=" + alvo.display);
  comoUsuario.ambiente.push_back("HOME=" + conta->casa);
  comoUsuario.ambiente.push_back("USER=" + conta->nome);
  comoUsuario.ambiente.push_back("LOGNAME=" + conta->nome);
  if (conta->uid != ::geteuid()) {
    // setpriv switches the account in the child itself, so nothing runs between fork and exec.
    comoUsuario.argv.insert(comoUsuario.argv.begin(),
                            {"setpriv", "--reuid=" + std::to_string(conta->uid),
                             "--regid=" + std::to_string(conta->gid), "--init-groups", "--"});
  }
  return executar(comoUsuario);
}

}  // namespace quorva
