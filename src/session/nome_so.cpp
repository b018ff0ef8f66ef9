#include "session/nome_so.h"

#include "base/formato.h"

namespace quorva {

std::string nomeWindows(const VersaoSO& v) {
  if (v.major == 10) {
    if (v.build >= 26100) return "Windows 11 24H2 / Server 2025";
    if (v.build >= 22000) return "Windows 11";
    if (v.build >= 20348) return "Windows Server 2022";
    if (v.build >= 17763) return "Windows 10 / Server 2019";
    return "Windows 10 / Server 2016";
  }
  if (v.major == 6 && v.minor == 3) return "Windows 8.1 / Server 2012 R2";
  if (v.major == 6 && v.minor == 2) return "Windows 8 / Server 2012";
  if (v.major == 6 && v.minor == 1) return "Windows 7 / Server 2008 R2";
  return formatar("Windows %d.%d", v.major, v.minor);
}

std::string osName(const DescricaoSO& d) {
  const VersaoSO& v = d.versao;
  if (v.familia == VersaoSO::Familia::windows) return formatar("%s (build %d, %s)", nomeWindows(v), v.build, "amd64");
  const std::string nome = d.distribuicao.empty() ? formatar("Linux %d.%d", v.major, v.minor) : d.distribuicao;
  const std::string arquitetura = d.maquina == "x86_64" ? std::string("amd64") : d.maquina;
  return formatar("%s (build %d, %s)", nome, v.build, arquitetura);
}

}  // namespace quorva
