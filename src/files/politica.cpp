/*
 * Loads the administrator's policy.json and judges every requested path against it and against a
 * built-in protected list. Each policy or built-in entry is prepared the same way: %NAME%
 * references expanded, normalised, then resolved through the nearest existing ancestor, so links
 * are followed. PoliticaCaminhos keeps the built-in list and an immutable Policy behind a
 * shared_mutex. recarregarPolitica builds both outside the lock and swaps them in, while checar,
 * limitePutBytes and politicaAtiva only read under a shared lock. checar runs normalise, resolve,
 * the rule tests and, for writes, the other-account confinement, in that order.
 */
#include "files/politica.h"

#include <limits>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/formato.h"
#include "base/registro.h"
#include "core/erro_json.h"
#include "files/caminhos.h"
#include "files/recusa.h"
#include "platform/arquivos.h"

namespace quorva {
namespace {

using Json = nlohmann::json;

// policy.json is written by hand; anything near this size is no policy.
constexpr std::size_t kLimitePolitica = 1 << 20;
// Converts put_max_mb to bytes: a cap of 5 gives 5 × 1,048,576 = 5,242,880 bytes.
constexpr std::int64_t kBytesPorMB = 1 << 20;

bool caractereDeNome(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Every %NAME% (NAME: ASCII letters, digits, underscores) replaced by that variable; unset gives
// empty text. A '%' that starts no reference stays as it is.
std::string expandirAmbiente(Sistema& sistema, std::string_view entrada) {
  std::string out;
  std::size_t i = 0;
  while (i < entrada.size()) {
    if (entrada[i] == '%') {
      std::size_t fim = i + 1;
      while (fim < entrada.size() && caractereDeNome(entrada[fim])) ++fim;
      // Expands only with at least one name character and a closing '%': "%HOME%x" expands, while
      // "%%", "50%" and "%A B%" are copied unchanged, and scanning resumes at the character after
      // the lone '%'.
      if (fim > i + 1 && fim < entrada.size() && entrada[fim] == '%') {
        out += sistema.ambiente(std::string(entrada.substr(i + 1, fim - i - 1))).value_or("");
        i = fim + 1;
        continue;
      }
    }
    out += entrada[i++];
  }
  return out;
}

Falha invalido(std::string_view motivo) { return Falha{"policy.json inválido: " + std::string(motivo)}; }

// A list of texts, or the reason it is not one. Absent or null leaves the list empty.
Erro lerLista(const Json& doc, const char* chave, std::vector<std::string>& lista) {
  const auto it = doc.find(chave);
  // Absent or null is not an error and leaves the list untouched.
  if (it == doc.end() || it->is_null()) return {};
  if (!it->is_array()) return invalido(formatar("%s deve ser uma lista de textos", chave));
  for (const Json& item : *it) {
    if (!item.is_string()) return invalido(formatar("%s deve ser uma lista de textos", chave));
    lista.push_back(item.get<std::string>());
  }
  return {};
}

// Checks every key before reading any, so a misspelt key such as "negr" rejects the whole file
// instead of being skipped.
Resultado<Policy> decodificar(const std::string& texto) {
  Json doc;
  try {
    // Only the first value counts: whatever follows it is not read.
    std::istringstream entrada(texto);
    entrada >> doc;
  } catch (const std::exception& e) {
    return invalido(descreverErroJson(e));
  }
  Policy p;
  // A document that is JSON null gives the default policy: no lists, not read-only, no cap.
  if (doc.is_null()) return p;
  if (!doc.is_object()) return invalido("o conteúdo não é um objeto JSON");
  for (const auto& [chave, valor] : doc.items()) {
    if (chave != "permitir" && chave != "negar" && chave != "somente_leitura" && chave != "put_max_mb") {
      return invalido(formatar("chave desconhecida %q", chave));
    }
  }
  if (Erro e = lerLista(doc, "permitir", p.Permitir)) return *e;
  if (Erro e = lerLista(doc, "negar", p.Negar)) return *e;
  if (const auto it = doc.find("somente_leitura"); it != doc.end() && !it->is_null()) {
    if (!it->is_boolean()) return invalido("somente_leitura deve ser true ou false");
    p.SomenteLeitura = it->get<bool>();
  }
  if (const auto it = doc.find("put_max_mb"); it != doc.end() && !it->is_null()) {
    // Only integers are accepted, so 1.5 or "10" are refused. An unsigned value above INT64_MAX is
    // refused rather than wrapped by get<int64_t>. Negative values pass here and are refused by
    // lerPolitica.
    const bool cabe = it->is_number_integer() &&
                      !(it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t{INT64_MAX});
    if (!cabe) return invalido("put_max_mb deve ser um número inteiro");
    p.PutMaxMB = it->get<std::int64_t>();
  }
  return p;
}

// Prepares every entry of escritas into preparadas; the first failure names its list.
Erro prepararLista(Disco& disco, Sistema& sistema, const char* nome, const std::vector<std::string>& escritas,
                   std::vector<std::string>& preparadas) {
  for (const std::string& entrada : escritas) {
    auto pronta = preparar(disco, sistema, entrada);
    // Keeps the inner failure's envolve, so a refusal from resolver is still recognised by
    // ehRecusa under the added list name.
    if (!pronta) return Falha{formatar("policy.json, %s: %s", nome, pronta.falha().texto), pronta.falha().envolve};
    preparadas.push_back(std::move(*pronta));
  }
  return {};
}

}  // namespace

Resultado<std::string> preparar(Disco& disco, Sistema& sistema, std::string_view entrada) {
  // Expansion comes before normalisation, so separators or dots inside a variable's value are
  // normalised too. The error quotes the entry as written, before expansion.
  auto normalizado = normalizar(disco.estilo(), expandirAmbiente(sistema, entrada));
  if (!normalizado) {
    return Falha{formatar("entrada inválida %q: %s", entrada, normalizado.falha().texto), normalizado.falha().envolve};
  }
  return resolver(disco, *normalizado);
}

// Walks upward until a path exists or pai returns its input (the root). Example: for /a/b/c with
// only /a existing, caminho is /a and faltam is ["c", "b"].
AncestralExistente ancestralExistente(Disco& disco, const std::string& normalizado) {
  const EstiloCaminho estilo = disco.estilo();
  AncestralExistente a{normalizado, {}};
  while (!disco.existe(a.caminho)) {
    std::string acima = pai(estilo, a.caminho);
    if (acima == a.caminho) break;
    a.faltam.push_back(ultimoElemento(estilo, a.caminho));
    a.caminho = std::move(acima);
  }
  return a;
}

Resultado<std::string> resolver(Disco& disco, const std::string& normalizado) {
  const EstiloCaminho estilo = disco.estilo();
  const AncestralExistente existente = ancestralExistente(disco, normalizado);
  auto final = disco.caminhoFinal(existente.caminho);
  if (!final) return recusa("não foi possível verificar o caminho");
  std::string caminho = std::move(*final);
  // Rebuilds from the resolved ancestor by adding the missing levels shallowest first. If /a
  // resolves to /x/a, the result is /x/a/b/c.
  for (auto it = existente.faltam.rbegin(); it != existente.faltam.rend(); ++it) caminho = juntar(estilo, caminho, *it);
  return normalizar(estilo, limpar(estilo, caminho));
}

Resultado<Policy> lerPolitica(Disco& disco, Sistema& sistema, const std::filesystem::path& arquivo) {
  auto lido = lerArquivoConfiavel(arquivo, kLimitePolitica);
  if (!lido) return Falha{formatar("não foi possível ler %s: %s", arquivo.string(), lido.falha().texto)};
  // A missing file is an empty policy, not an error.
  if (!lido->has_value()) return Policy{};
  std::string& texto = **lido;
  // Strips a leading three-byte marker before parsing. Texts shorter than three bytes skip the
  // test.
  if (texto.size() > 2 && texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);

  auto p = decodificar(texto);
  if (!p) return p;
  // Entries are prepared only after the whole document validated, permitir before negar. The first
  // entry that cannot be prepared fails the file.
  if (p->PutMaxMB < 0) return invalido("put_max_mb não pode ser negativo");
  if (Erro e = prepararLista(disco, sistema, "permitir", p->Permitir, p->permitir)) return *e;
  if (Erro e = prepararLista(disco, sistema, "negar", p->Negar, p->negar)) return *e;
  return p;
}

// The lists are empty and the policy is the default one until recarregarPolitica runs.
PoliticaCaminhos::PoliticaCaminhos(Disco& disco, Sistema& sistema, std::filesystem::path pastaPrograma,
                                   std::vector<std::string> protegidos)
    : disco_(disco),
      sistema_(sistema),
      estilo_(disco.estilo()),
      pastaPrograma_(std::move(pastaPrograma)),
      protegidos_(std::move(protegidos)) {}

// Preparing entries touches the disk, so the list is built without the lock and installed in one
// swap. Readers see either the old list or the new one, never a partial one.
void PoliticaCaminhos::iniciarEmbutidos() {
  std::vector<std::string> entradas = disco_.protegidosDoSistema();
  entradas.push_back((pastaPrograma_ / "config.json").string());
  entradas.push_back((pastaPrograma_ / "policy.json").string());
  entradas.insert(entradas.end(), protegidos_.begin(), protegidos_.end());
  std::vector<std::string> embutidos;
  for (const std::string& entrada : entradas) {
    // An entry that cannot be prepared protects nothing that exists; it is left out.
    if (auto pronta = preparar(disco_, sistema_, entrada)) embutidos.push_back(std::move(*pronta));
  }
  std::unique_lock trava(muPolitica);
  embutidos_ = std::move(embutidos);
}

void PoliticaCaminhos::recarregarPolitica() {
  iniciarEmbutidos();
  auto lida = lerPolitica(disco_, sistema_, pastaPrograma_ / "policy.json");
  std::shared_ptr<const Policy> nova;
  if (lida) {
    nova = std::make_shared<const Policy>(std::move(*lida));
  } else {
    // An invalid file replaces the previous policy with an empty one; the old policy is not kept.
    logar("POLÍTICA IGNORADA (arquivo inválido; valendo só a proteção embutida):", lida.falha().texto);
    nova = std::make_shared<const Policy>();
  }
  std::unique_lock trava(muPolitica);
  politicaAtual_ = std::move(nova);
}

// Built-in protection is tested first, so no permitir entry can reopen a protected area. negar is
// tested before permitir, so a denied folder inside an allowed one stays denied. An empty permitir
// list restricts nothing.
Erro PoliticaCaminhos::regrasPermitem(const std::string& final, const std::string& normalizado, bool escrita) const {
  std::shared_lock trava(muPolitica);
  for (const std::string& protegido : embutidos_) {
    // Both forms: a link that leads into a protected folder, and a protected folder reached through one.
    if (abaixo(estilo_, final, protegido) || abaixo(estilo_, normalizado, protegido)) return recusa("área protegida");
  }
  const Policy& p = *politicaAtual_;
  for (const std::string& negada : p.negar) {
    if (abaixo(estilo_, final, negada)) return recusa("negada pela política");
  }
  if (!p.permitir.empty()) {
    bool dentro = false;
    for (const std::string& permitida : p.permitir) dentro = dentro || abaixo(estilo_, final, permitida);
    if (!dentro) return recusa("fora das pastas permitidas");
  }
  if (escrita && p.SomenteLeitura) return recusa("somente leitura");
  return {};
}

Resultado<std::string> PoliticaCaminhos::checar(std::string_view caminho, bool escrita) const {
  auto normalizado = normalizar(estilo_, caminho);
  if (!normalizado) return normalizado;
  auto final = resolver(disco_, *normalizado);
  if (!final) return final;
  // Rules are judged on the resolved path. Confinement is checked only after they pass.
  if (Erro e = regrasPermitem(*final, *normalizado, escrita)) return *e;
  if (escrita) {
    if (Erro e = escritaConfinada(*normalizado, *final)) return *e;
  }
  return final;
}

Erro PoliticaCaminhos::escritaConfinada(const std::string& caminho, const std::string& final) const {
  // With no other account's entry on the path, nothing is confined.
  const auto entrada = disco_.entradaDeOutraConta(caminho);
  if (entrada && !abaixo(estilo_, final, *entrada)) return recusa("leva para fora da pasta de outra conta");
  return {};
}

std::int64_t PoliticaCaminhos::limitePutBytes() const {
  std::shared_lock trava(muPolitica);
  const std::int64_t mb = politicaAtual_->PutMaxMB;
  // A cap too large to count in bytes caps nothing a disk could hold.
  if (mb > std::numeric_limits<std::int64_t>::max() / kBytesPorMB) return std::numeric_limits<std::int64_t>::max();
  return mb * kBytesPorMB;
}

bool PoliticaCaminhos::politicaAtiva() const {
  std::shared_lock trava(muPolitica);
  const Policy& p = *politicaAtual_;
  // A positive put_max_mb alone makes the policy count as active.
  return !p.permitir.empty() || !p.negar.empty() || p.SomenteLeitura || p.PutMaxMB > 0;
}

}  // namespace quorva
