/*
 * Builds the panel's JSON replies for the system-tool requests: each calls the FerramentasSistema
 * facility, then puts the request number r and the outcome in the reply. A run request hands each
 * program it opens to the session's FerramentasAbertas, so it ends when the session closes; an
 * opening that fails is only logged.
 */
#include "systools/respostas.h"

#include "base/registro.h"
#include "systools/consoles.h"
#include "systools/desligamento.h"
#include "systools/servicos.h"
#include "systools/tabelas.h"

namespace quorva {
namespace {

using nlohmann::json;

// The console's opening, logged; the reply does not depend on it.
void abrirConsoleAdmin(FerramentasSistema& f, const std::string& nome, const EntradaConsole& entrada,
                       FerramentasAbertas& abertos) {
  auto console = f.abrirConsole(entrada.console, std::string(entrada.titulo));
  if (!console) {
    logar("ferramenta", nome, "não abriu:", console.falha().texto);
    return;
  }
  // From here abertos owns the console; if the session has already closed, guardar ends it at
  // once.
  abertos.guardar(std::move(*console));
  logLinha(formatar("ferramenta aberta a pedido do técnico: %s (conta do agente)", nome));
}

}  // namespace

json responderTabela(FerramentasSistema& f, TabelaSistema tabela, std::string_view t, std::uint32_t r) {
  auto linhas = f.tabela(tabela);
  // A failed listing answers with type er and the facility's error text instead of the items.
  if (!linhas) return json{{"t", "er"}, {"r", r}, {"e", linhas.falha().texto}};
  return json{{"t", t}, {"r", r}, {"items", itensDaTabela(tabela, *linhas)}};
}

json responderKill(FerramentasSistema& f, std::uint32_t r, std::int64_t pid) {
  const RespostaAcao resposta = f.encerrarProcesso(pid);
  return json{{"t", "ka"}, {"r", r}, {"ok", resposta.ok}, {"msg", resposta.msg}};
}

std::optional<json> responderSvcact(FerramentasSistema& f, std::uint32_t r, const std::string& n, const std::string& a) {
  json resposta{{"t", "sa"}, {"r", r}, {"n", n}, {"a", a}};
  // The name is checked before the action, so a bad name gets a reply even when the action is
  // unknown too.
  if (!nomeServicoValido(n)) {
    resposta["ok"] = false;
    resposta["msg"] = "nome inválido";
    return resposta;
  }
  const auto acao = acaoDoPedido(a);
  if (!acao) return std::nullopt;
  const RespostaAcao feito = f.acaoServico(n, *acao);
  resposta["ok"] = feito.ok;
  resposta["msg"] = feito.msg;
  return resposta;
}

json responderPower(FerramentasSistema& f, std::uint32_t r, const std::string& a) {
  const Desligamento tipo = desligamentoDoPedido(a);
  const bool ok = f.desligar(tipo, std::string(comentarioDesligamento(tipo)));
  return json{{"t", "pw"}, {"r", r}, {"a", a}, {"ok", ok}};
}

json responderRun(FerramentasSistema& f, std::uint32_t r, const std::string& a, FerramentasAbertas& abertos) {
  if (const auto console = consoleDoPedido(a)) {
    abrirConsoleAdmin(f, a, *console, abertos);
  } else if (const auto ferramenta = ferramentaDoPedido(a)) {
    if (auto aberta = f.abrirFerramenta(*ferramenta)) {
      abertos.guardar(std::move(*aberta));
    } else {
      logar("ferramenta", a, "não abriu:", aberta.falha().texto);
    }
  }
  // ok is true even when nothing opened or the name matched neither table; failures show only in
  // the log.
  return json{{"t", "ra"}, {"r", r}, {"ok", true}};
}

}  // namespace quorva
