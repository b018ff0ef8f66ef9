/*
 * Resolves the hash that judges access passwords for a record, falling back to the deployment's
 * default password, and migrarConfig writes that fallback into the record once.
 */
#include "core/senha_padrao.h"

#include "core/senha.h"

namespace quorva {

Resultado<std::string> hashSenhaEmVigor(const Config& c, const Implantacao& implantacao) {
  if (!c.PW.empty()) return c.PW;
  if (!implantacao.senhaPadrao) return Falha{std::string(kErroSemSenhaPadrao)};
  return hashPW(c.ID, *implantacao.senhaPadrao);
}

Resultado<bool> migrarConfig(const std::filesystem::path& pasta, Config& c, const Implantacao& implantacao,
                             Protecao& protecao) {
  if (!c.PW.empty()) return false;
  auto hash = hashSenhaEmVigor(c, implantacao);
  if (!hash.ok()) return hash.falha();
  // The change is made on a copy, and it is moved into c only after the write succeeds.
  Config novo = c;
  novo.PW = std::move(*hash);
  if (Erro e = gravarConfig(pasta, novo, protecao)) return *e;
  c = std::move(novo);
  return true;
}

}  // namespace quorva
