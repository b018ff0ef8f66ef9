/*
 * Writes the start line of each process and refuses Windows versions below 10. The line is logged
 * before the check, so a refused start still records its version.
 */
#include "core/inicio.h"

#include "base/formato.h"
#include "core/log_instalador.h"
#include "core/mensagem.h"
#include "core/versao.h"

namespace quorva {

bool versaoSuportada(const VersaoSO& v) {
  // Windows 8.1 reports 6.3 and is refused; Windows 10, 11 and Server 2016 all report major 10 and
  // pass.
  if (v.familia == VersaoSO::Familia::windows) return v.major > 9;
  return true;
}

std::string linhaInicio(const VersaoSO& v, bool admin, const std::vector<std::string>& argv) {
  // An empty argv gives args=0 and an empty exe without indexing argv[0]; {"x.exe", "senha"} gives
  // args=1.
  const std::size_t args = argv.empty() ? 0 : argv.size() - 1;
  const std::string exe = argv.empty() ? std::string() : argv[0];
  return formatar("início: RadiruZizo Access %s | %s %d.%d build %d | admin=%v | args=%d | exe=%s", kVersao,
                  nomeFamilia(v.familia), v.major, v.minor, v.build, admin, args, exe);
}

bool iniciarDiagnostico(Plataforma& plataforma, const std::vector<std::string>& argv) {
  const VersaoSO v = plataforma.sistema.versao();
  logInstalador(plataforma.sistema, linhaInicio(v, plataforma.sistema.elevado(), argv));
  if (versaoSuportada(v)) return true;
  msgBox(plataforma, kTituloPrograma,
         formatar("Este computador usa o Windows %d.%d, que o RadiruZizo Access não suporta.\n\n"
                  "É necessário Windows 10 ou superior (Windows Server 2016 ou superior).\n\n"
                  "Fale com o suporte Quorva.",
                  v.major, v.minor));
  return false;
}

}  // namespace quorva
