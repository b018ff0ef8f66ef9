#include "support/plataforma_falsa.h"

namespace quorva::teste {

std::optional<std::string> SistemaFalso::ambiente(const std::string& nome) {
  auto it = env.find(nome);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

Resultado<SaidaProcesso> ProcessosFalsos::executar(const PedidoProcesso& p) {
  std::lock_guard lk(mu);
  chamadas.push_back(p.argv);
  return resposta;
}

void CaixaFalsa::mostrar(const std::string& titulo, const std::string& texto) {
  std::lock_guard lk(mu);
  mostradas.emplace_back(titulo, texto);
}

PlataformaFalsa::PlataformaFalsa(const std::filesystem::path& pasta) {
  sistema.exe = pasta / "programa" / "quorva-agent";
  sistema.temp = pasta / "tmp";
  sistema.env["ProgramData"] = (pasta / "ProgramData").string();
  std::filesystem::create_directories(sistema.exe.parent_path());
  std::filesystem::create_directories(sistema.temp);
}

}  // namespace quorva::teste
