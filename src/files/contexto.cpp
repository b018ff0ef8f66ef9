/*
 * Sends the JSON replies shared by file requests: responder serialises and sends, responderErro
 * builds the er reply on it, and bloqueado logs a refusal before answering it.
 */
#include "files/contexto.h"

#include "base/formato.h"
#include "base/registro.h"
#include "base/valor_externo.h"
#include "files/recusa.h"

namespace quorva {

void responder(CanalDados& canal, const nlohmann::json& v) {
  // nlohmann::json keeps object keys sorted; invalid UTF-8 is replaced rather than thrown on.
  std::ignore = canal.enviarTexto(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void responderErro(CanalDados& canal, std::uint32_t r, std::string_view texto) {
  responder(canal, {{"t", "er"}, {"r", r}, {"e", texto}});
}

void bloqueado(const ContextoArquivos& c, std::string_view operacao, const Falha& recusa, std::uint32_t r,
               std::string_view caminho) {
  // The log keeps the path as sent and the refusal's full text; the panel gets only
  // mensagemPainel's wording.
  logar(formatar("política: bloqueou %s de %q: %v", operacao, caminho, recusa.texto));
  responderErro(c.canal, r, mensagemPainel(recusa));
}

}  // namespace quorva
