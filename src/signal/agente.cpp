/*
 * Runs the agent role for the life of the process: it opens the log, loads the deployment and
 * config, checks the key and the password hash, then builds the shared state, broker links, status
 * writer and sessions, and blocks in the signal loop until parar is requested. Payloads from the
 * brokers go through the message intake workers to IntakeOfertas, which hands accepted offers to
 * the sessions. Each setup failure logs and returns 1. On the way out, the status task is stopped
 * and joined before the sessions are destroyed, while the links, intake and status writer still
 * exist.
 */
#include "signal/agente.h"

#include <algorithm>
#include <thread>

#include "core/base64.h"
#include "core/config.h"
#include "core/log_agente.h"
#include "core/pastas.h"
#include "core/registro.h"
#include "core/senha_padrao.h"
#include "signal/brokers.h"
#include "signal/entrada_mensagens.h"
#include "signal/escritor_status.h"
#include "signal/limites_entrada.h"
#include "signal/oferta.h"
#include "signal/sids.h"

namespace quorva {

int executarAgente(Plataforma& plataforma, ValoresIniciais& valores, const FabricaSessoes& fabrica,
                   std::stop_token parar) {
  const std::filesystem::path pasta = exeDir(plataforma.sistema);
  // Without the file the log stays on standard error.
  [[maybe_unused]] const Erro semLog = abrirLogAgente(pasta);

  auto implantacao = carregarImplantacao(pasta);
  if (!implantacao) {
    logar("implantação:", implantacao.falha().texto);
    return 1;
  }
  auto config = loadConfig(pasta);
  if (!config) {
    logar("config:", config.falha().texto);
    return 1;
  }
  auto chave = decodificarBase64Padrao(config->Key);
  // The key must decode to exactly the size of ChaveComputador, 32 bytes; a value that decodes to
  // 16 bytes ends the agent with 1.
  if (!chave || chave->size() != ChaveComputador{}.size()) {
    logar("chave inválida");
    return 1;
  }
  // A computer with neither a stored hash nor a default password could never accept an offer.
  auto hash = hashSenhaEmVigor(*config, *implantacao);
  if (!hash) {
    logar("senha:", hash.falha().texto);
    return 1;
  }
  // A failed migration is only logged, and the agent goes on; a true value means the hash was
  // newly written.
  if (auto migrou = migrarConfig(pasta, *config, *implantacao, plataforma.protecao); !migrou) {
    logar("senha: não foi possível gravar o hash no config (segue com a senha padrão, como antes):",
          migrou.falha().texto);
  } else if (*migrou) {
    logar("senha: hash da senha em vigor gravado no config.json (comportamento idêntico)");
  }

  // The key starts zeroed and is filled by the next line; the topic is derived from the config ID.
  Agente agente{plataforma, valores, pasta, std::move(*implantacao), {}, {}, topicFor(config->ID), {}, {}};
  std::copy(chave->begin(), chave->end(), agente.chave.begin());
  agente.estado.definirSenhaEmVigor(*hash);
  logar("agente iniciado:", config->Name, config->ID);
  agente.estado.definirConfig(*config);

  EntradaMensagens entrada(valores.vagasMensagens);
  LigacoesBrokers ligacoes(agente.implantacao.brokers, entrada);
  agente.publicar = [&ligacoes](std::string_view topico, std::string_view selado) {
    return ligacoes.publish(topico, selado);
  };
  // The sessions and the status writer refer to each other; the status task starts once both exist.
  std::unique_ptr<Sessoes> sessoes;
  // The count lambda dereferences sessoes, so the status task must start only after the factory
  // has filled it.
  EscritorStatus status(agente.estado, valores.pastaDados, [&sessoes] { return sessoes->contarAbertas(); },
                        [&ligacoes] { return ligacoes.brokersUp(); });
  agente.addHistory = [&status](std::string_view evento) { status.addHistory(evento); };
  sessoes = fabrica(agente);

  std::jthread tarefaStatus(
      [&status, &plataforma](std::stop_token p) { status.statusLoop(p, plataforma.pastaCompartilhada); });

  SidsVistos sids;
  SemaforoEmOrdem vezesSenha(verificacoesSenhaSimultaneas());
  IntakeOfertas intake(agente.chave, config->ID, agente.topico, agente.estado, sids, vezesSenha,
                       [&agente](const std::string& selado) { return agente.publicar(agente.topico, selado); },
                       [&sessoes](const ChaveComputador& k, const std::string& t, const Msg& m) {
                         sessoes->handleOffer(k, t, m);
                       });
  // Blocks until parar is requested, and returns only after every accepted payload's handler has
  // returned, so no offer reaches the sessions after this.
  ligacoes.runSignal(parar, agente.topico, [&intake](const std::string& payload) { intake(payload); });

  // The status task is stopped first because its count lambda reads sessoes, which is reset next.
  tarefaStatus.request_stop();
  tarefaStatus.join();
  sessoes.reset();
  return 0;
}

}  // namespace quorva
