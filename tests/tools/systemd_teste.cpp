// systemd's and logind's stand-ins (tests/support/dbus) on a private system bus of their own, for an
// agent started by the end-to-end run: systemd_teste DATA.json, where the file holds the manager's
// units and unit files as DadosSystemd::deJson takes them. Prints the bus's address once both names
// are owned; then, for each line read on standard input, the calls served so far, one per line, and
// an empty line. Ends, taking the bus with it, at the end of its input.
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/dbus/barramento_teste.h"
#include "support/dbus/systemd_falso.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: systemd_teste DADOS.json\n";
    return 2;
  }
  std::ifstream arquivo(argv[1]);
  const auto dados = quorva::teste::DadosSystemd::deJson(nlohmann::json::parse(arquivo));
  quorva::teste::BarramentoTeste barramento;
  quorva::teste::SystemdFalso systemd(dados);
  std::cout << barramento.endereco() << std::endl;
  for (std::string linha; std::getline(std::cin, linha);) {
    for (const auto& chamada : systemd.chamadas()) std::cout << chamada << '\n';
    std::cout << std::endl;
  }
  return 0;
}
