// Files and folders on Linux: POSIX paths, final paths from /proc/self/fd, folders walked through
// their descriptors. The roots and the received-files folder belong to the user of the active
// graphical session, or to the process's own user when there is none.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/disco.h"
#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/sistema.h"

namespace quorva {

// Whose folders the technician is offered.
struct OrigemDisco {
  // The active graphical session; none without one (a bare server, a text console).
  std::function<std::optional<SessaoGrafica>()> sessao;
  // The process's own account, used when there is no session.
  uid_t uidProcesso = 0;
  std::string casaProcesso;

  // sd-login and the process's effective user.
  static OrigemDisco doSistema();
};

class DiscoLinux final : public Disco {
 public:
  // ProgramData is read from sistema on each call, as the data folder is.
  DiscoLinux(Sistema& sistema, OrigemDisco origem);

  EstiloCaminho estilo() const override { return EstiloCaminho::posix; }
  bool existe(const std::string& caminho) override;
  Resultado<std::string> caminhoFinal(const std::string& caminho) override;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string& caminho) override;
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(const std::string& caminho) override;
  std::vector<std::string> unidades() override;
  std::string pastaRecebidos() override;
  std::string areaPassagem() override;
  std::optional<std::string> entradaDeOutraConta(const std::string& caminho) override;
  std::vector<std::string> protegidosDoSistema() override;

 private:
  struct Usuario {
    uid_t uid = 0;
    std::string casa;  // absolute and clean, "/" when unknown
  };
  Usuario usuarioAtivo() const;
  std::string pastaDesktop(const Usuario& u);

  Sistema& sistema_;
  const OrigemDisco origem_;
};

}  // namespace quorva
