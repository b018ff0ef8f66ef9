// FerramentasFalsas of plataforma_falsa.h.
#include <memory>
#include <string>

#include "support/plataforma_falsa.h"

namespace quorva::teste {

Resultado<std::vector<LinhaTabela>> FerramentasFalsas::tabela(TabelaSistema t) {
  std::lock_guard lk(mu);
  // Each call is recorded under mu as text with the enum's integer value, e.g. "tabela 2". A table
  // never set answers with an empty list rather than a failure.
  chamadas.push_back("tabela " + std::to_string(static_cast<int>(t)));
  const auto it = tabelas.find(t);
  if (it == tabelas.end()) return std::vector<LinhaTabela>{};
  return it->second;
}

RespostaAcao FerramentasFalsas::encerrarProcesso(std::int64_t pid) {
  std::lock_guard lk(mu);
  chamadas.push_back("kill " + std::to_string(pid));
  return resposta;
}

RespostaAcao FerramentasFalsas::acaoServico(const std::string& nome, AcaoServico acao) {
  std::lock_guard lk(mu);
  chamadas.push_back("svc " + nome + " " + std::to_string(static_cast<int>(acao)));
  return resposta;
}

bool FerramentasFalsas::desligar(Desligamento tipo, const std::string& comentario) {
  std::lock_guard lk(mu);
  chamadas.push_back("power " + std::to_string(static_cast<int>(tipo)) + " " + comentario);
  return desligou;
}

Resultado<std::unique_ptr<FerramentaAberta>> FerramentasFalsas::abrirConsole(ConsoleAdmin console,
                                                                          const std::string& titulo) {
  std::lock_guard lk(mu);
  // abrir appends to chamadas without locking, so callers must hold mu.
  return abrir("console " + std::to_string(static_cast<int>(console)) + " " + titulo);
}

Resultado<std::unique_ptr<FerramentaAberta>> FerramentasFalsas::abrirFerramenta(FerramentaSistema ferramenta) {
  std::lock_guard lk(mu);
  return abrir("ferramenta " + std::to_string(static_cast<int>(ferramenta)));
}

Resultado<std::unique_ptr<FerramentaAberta>> FerramentasFalsas::abrir(const std::string& chamada) {
  chamadas.push_back(chamada);
  // When falhaAbrir is set every open fails, but the call is still recorded.
  if (falhaAbrir) return *falhaAbrir;
  struct ProgramaFalso : FerramentaAberta {
    ProgramaFalso(FerramentasFalsas& f, std::string c) : f(f), chamada(std::move(c)) {}
    // Records "fim " plus the opening call, e.g. "ferramenta 3" gives "fim ferramenta 3". It takes
    // f.mu itself, so it must not be destroyed while mu is held, and FerramentasFalsas must
    // outlive it.
    ~ProgramaFalso() override {
      std::lock_guard lk(f.mu);
      f.chamadas.push_back("fim " + chamada);
    }
    FerramentasFalsas& f;
    std::string chamada;
  };
  return std::unique_ptr<FerramentaAberta>(std::make_unique<ProgramaFalso>(*this, chamada));
}

}  // namespace quorva::teste
