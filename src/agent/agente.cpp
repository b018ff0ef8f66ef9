#include "agent/agente.h"

#include <algorithm>
#include <thread>

#include "base/base64.h"
#include "base/data_hora.h"
#include "base/tarefas.h"
#include "core/config.h"
#include "core/log_agente.h"
#include "core/pastas.h"
#include "base/registro.h"
#include "core/senha_padrao.h"
#include "screen/ffmpeg.h"
#include "screen/ffmpeg_carregado.h"
#include "screen/video.h"
#include "session/qualidade.h"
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
  if (auto migrou = migrarConfig(pasta, *config, *implantacao, plataforma.protecao); !migrou) {
    logar("senha: não foi possível gravar o hash no config (segue com a senha padrão, como antes):",
          migrou.falha().texto);
  } else if (*migrou) {
    logar("senha: hash da senha em vigor gravado no config.json (comportamento idêntico)");
  }

  ChaveComputador chaveComputador{};
  std::copy(chave->begin(), chave->end(), chaveComputador.begin());
  const std::string topico = topicFor(config->ID);
  EstadoAgente estado;
  estado.definirSenhaEmVigor(*hash);
  logar("agente iniciado:", config->Name, config->ID);
  estado.definirConfig(*config);
  // Besides config.json and policy.json: the whole program folder with the deployment file, and the
  // FTP account's secret file.
  PoliticaCaminhos politica(plataforma.disco, plataforma.sistema, pasta,
                            {pasta.string(), (pasta / "implantacao.json").string(),
                             (valores.pastaDados / "ftp.bin").string()});
  politica.recarregarPolitica();
  // Outlives the sessions, which carry its track and feed its encoder.
  Video video(valores.fpsVideo, logQLinha);
  const ProgramaCarregado carregado = ffmpegCarregado();
  video.initVideo(fonteFfmpeg(AmbienteFfmpeg{
      plataforma.processos, pasta, std::thread::hardware_concurrency(),
      [&video](std::span<const std::span<const std::uint8_t>> pacotes, std::chrono::steady_clock::time_point captura) {
        video.enviarPacotes(pacotes, captura);
      },
      carregado.gzip, carregado.sha256}));

  EntradaMensagens entrada(valores.vagasMensagens);
  LigacoesBrokers ligacoes(implantacao->brokers, entrada);
  const auto publicar = [&ligacoes, &topico](const std::string& selado) { return ligacoes.publish(topico, selado); };
  // The sessions and the status writer refer to each other; the status task starts once both exist.
  // The sessions service is ended (encerrar) before either goes, so its history tasks never call a
  // status writer or a sessions pointer that is gone.
  std::unique_ptr<Sessoes> sessoes;
  EscritorStatus status(estado, valores.pastaDados, [&sessoes] { return sessoes->contarAbertas(); },
                        [&ligacoes] { return ligacoes.brokersUp(); });
  sessoes = fabrica(AmbienteSessoes{plataforma, valores, pasta, implantacao->stun, estado,
                                    [&status](std::string_view evento) { status.addHistory(evento); }, politica,
                                    video});

  std::jthread tarefaStatus(
      [&status, &plataforma](std::stop_token p) { status.statusLoop(p, plataforma.pastaCompartilhada); });

  SidsVistos sids;
  SemaforoEmOrdem vezesSenha(verificacoesSenhaSimultaneas());
  IntakeOfertas intake(chaveComputador, config->ID, topico, estado, sids, vezesSenha, publicar,
                       [&sessoes, &publicar](const ChaveComputador& k, const std::string&, const Msg& m) {
                         sessoes->handleOffer(OfertaAceita{m.Sid, m.SDP}, [&](const std::string& sdp) -> Erro {
                           auto selada = seal(k, Msg{"answer", "a", m.Sid, agoraMs(), sdp, "", ""});
                           if (!selada) return selada.falha();
                           return publicar(*selada);
                         });
                       });
  {
    std::jthread tarefaBrokers([&ligacoes, &topico, &intake](std::stop_token p) {
      ligacoes.runSignal(p, topico, [&intake](const std::string& payload) { intake(payload); });
    });
    esperarParada(parar);
    // Sessions first, so that their consoles learn at once; an offer that still comes in meets a
    // closed service and is dropped.
    sessoes->encerrar();
  }  // the broker links close, and the handlers of what they delivered return

  tarefaStatus.request_stop();
  tarefaStatus.join();
  status.writeStatus();
  return 0;
}

}  // namespace quorva
