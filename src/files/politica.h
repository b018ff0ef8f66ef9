// The path policy: the built-in protection that always holds and the administrator's policy.json,
// which narrows what the technician's file requests may reach. Every path a request names is
// judged here (checar) before the agent touches it, in its final form, links resolved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "platform/disco.h"
#include "platform/sistema.h"

namespace quorva {

// The contents of policy.json, and the policy in force.
struct Policy {
  std::vector<std::string> Permitir;  // "permitir", as written
  std::vector<std::string> Negar;     // "negar", as written
  bool SomenteLeitura = false;        // "somente_leitura"
  std::int64_t PutMaxMB = 0;          // "put_max_mb"; 0 means no cap
  // The entries after preparar, in file order; only these judge paths.
  std::vector<std::string> permitir;
  std::vector<std::string> negar;
};

// Expands %NAME% references from the agent's environment (unset: empty), normalises and resolves
// one policy or built-in entry. Errors: "entrada inválida %q: %w", or resolver's unchanged.
Resultado<std::string> preparar(Disco& disco, Sistema& sistema, std::string_view entrada);

// The final path of the nearest existing ancestor of a normalised path, with the missing levels
// put back and normalised again; refuses with "não foi possível verificar o caminho".
Resultado<std::string> resolver(Disco& disco, const std::string& normalizado);

// The nearest existing ancestor of a normalised path (the path itself when it exists; the root at
// worst) and the levels below it that do not exist yet, deepest first.
struct AncestralExistente {
  std::string caminho;
  std::vector<std::string> faltam;
};
AncestralExistente ancestralExistente(Disco& disco, const std::string& normalizado);

// Reads, validates and prepares a policy file; a missing file is an empty policy. Errors:
// "não foi possível ler %s: %w", "policy.json inválido: %w",
// "policy.json inválido: put_max_mb não pode ser negativo", "policy.json, permitir: %w",
// "policy.json, negar: %w".
// The file is read only when no other account could have changed it (see lerArquivoConfiavel).
Resultado<Policy> lerPolitica(Disco& disco, Sistema& sistema, const std::filesystem::path& arquivo);

// The policy in force with the built-in protection, guarded by muPolitica.
//
// Threads: every method may be called from any thread at once; recarregarPolitica may run while
// paths are judged.
class PoliticaCaminhos {
 public:
  // pastaPrograma: the executable's folder (config.json, policy.json, the deployment file);
  // protegidos: the other built-in entries (the data folder's secret files, the program folder, the
  // system's own, see Disco::protegidosDoSistema), each prepared like a policy entry.
  // sistema: the environment the %NAME% references of entries read.
  PoliticaCaminhos(Disco& disco, Sistema& sistema, std::filesystem::path pastaPrograma,
                   std::vector<std::string> protegidos);

  Disco& disco() const { return disco_; }
  EstiloCaminho estilo() const { return estilo_; }

  // Rebuilds the built-in list, then loads policy.json from the program folder and installs it; an
  // invalid file is logged ("POLÍTICA IGNORADA ...") and replaced by an empty policy.
  void recarregarPolitica();

  // The rule tests on a final path (and the normalised path that led to it): built-in protection
  // ("área protegida"), negar ("negada pela política"), permitir ("fora das pastas permitidas"),
  // then the read-only switch for writes ("somente leitura").
  Erro regrasPermitem(const std::string& final, const std::string& normalizado, bool escrita) const;

  // normalizar, resolver, regrasPermitem (and escritaConfinada for a write): the final path to work
  // on, or the first refusal.
  Resultado<std::string> checar(std::string_view caminho, bool escrita) const;

  // A write whose way (`caminho`, as named) enters something another account owns must end inside
  // it ("leva para fora da pasta de outra conta"): a person's links may lead anywhere, and the
  // agent writes with full rights.
  Erro escritaConfinada(const std::string& caminho, const std::string& final) const;

  // PutMaxMB of the policy in force in bytes; 0 means no cap.
  std::int64_t limitePutBytes() const;
  // Whether the policy in force restricts anything ("pol" of "info").
  bool politicaAtiva() const;

 private:
  void iniciarEmbutidos();

  Disco& disco_;
  Sistema& sistema_;
  const EstiloCaminho estilo_;
  const std::filesystem::path pastaPrograma_;
  const std::vector<std::string> protegidos_;
  mutable std::shared_mutex muPolitica;
  std::vector<std::string> embutidos_;                                     // muPolitica
  std::shared_ptr<const Policy> politicaAtual_ = std::make_shared<Policy>();  // muPolitica
};

}  // namespace quorva
