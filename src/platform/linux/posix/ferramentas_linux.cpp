/*
 * Implements FerramentasSistema for Linux by handing each request to the module that serves it:
 * /proc tables, systemd services, udev devices, logind shutdown, and terminals started on the
 * display. The class holds only a reference to the Sistema it was built with, which the display
 * launches are given.
 */
#include "platform/linux/posix/ferramentas_linux.h"

#include <unistd.h>

#include "base/registro.h"
#include "platform/linux/posix/ambiente_filho.h"
#include "platform/linux/posix/consoles_linux.h"
#include "platform/linux/systemd/desligamento_logind.h"
#include "platform/linux/systemd/dispositivos_udev.h"
#include "platform/linux/posix/encerrar_processo_linux.h"
#include "platform/linux/systemd/servicos_systemd.h"
#include "platform/linux/posix/tabela_processos_linux.h"

namespace quorva {

Resultado<std::vector<LinhaTabela>> FerramentasLinux::tabela(TabelaSistema t) {
  switch (t) {
    case TabelaSistema::processos:
      return linhasDosProcessos();
    case TabelaSistema::servicos:
      return linhasDosServicos();
    case TabelaSistema::dispositivos:
      break;
  }
  // Both the dispositivos case and any value outside the enum reach this line.
  return linhasDosDispositivos();
}

// The target pid arrives as int64 from the interface and is passed on unchanged, with this
// process's own pid beside it.
RespostaAcao FerramentasLinux::encerrarProcesso(std::int64_t pid) { return encerrarProcessoLinux(pid, ::getpid()); }

RespostaAcao FerramentasLinux::acaoServico(const std::string& nome, AcaoServico acao) {
  return acaoServicoSystemd(nome, acao);
}

bool FerramentasLinux::desligar(Desligamento tipo, const std::string& comentario) {
  // A refusal is not passed up as an error: the caller sees only false, and the reason goes to the
  // log.
  if (Erro e = agendarDesligamento(tipo, comentario)) {
    logar("desligamento recusado:", e->texto);
    return false;
  }
  return true;
}

Resultado<std::unique_ptr<FerramentaAberta>> FerramentasLinux::abrirConsole(ConsoleAdmin console,
                                                                         const std::string& titulo) {
  // Looked up on every call, so a pwsh installed after start is seen. Only whether it is found
  // matters here, not its path.
  const bool pwsh = localizarPrograma("pwsh").ok();
  return abrirNoDisplay(comandoConsoleLinux(console, titulo, pwsh), OrigemSessaoX11::doSistema(), sistema_);
}

Resultado<std::unique_ptr<FerramentaAberta>> FerramentasLinux::abrirFerramenta(FerramentaSistema ferramenta) {
  return abrirNoDisplay(comandoFerramentaLinux(ferramenta), OrigemSessaoX11::doSistema(), sistema_);
}

}  // namespace quorva
