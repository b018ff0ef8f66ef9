// The live sessions of the agent: set-up from an accepted offer, the channels' life, teardown.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/tarefas.h"
#include "clipboard/ambiente_area.h"
#include "clipboard/memoria_area.h"
#include "base/temporizador.h"
#include "pedidos/tabela_pedidos.h"
#include "rtc/canal_dados.h"
#include "screen/captura_tela.h"
#include "screen/cpu.h"
#include "screen/estado_tela.h"
#include "session/limites_sessoes.h"
#include "session/prazo_conexao.h"
#include "session/registro_sessoes.h"
#include "session/sessoes.h"
#include "ui/janelas_ui.h"

namespace quorva {

class ServicoSessoes : public Sessoes {
 public:
  explicit ServicoSessoes(AmbienteSessoes ambiente, LimitesSessoes limites = {});
  // encerrar(), when it was not called.
  ~ServicoSessoes() override;
  ServicoSessoes(const ServicoSessoes&) = delete;
  ServicoSessoes& operator=(const ServicoSessoes&) = delete;

  void handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) override;
  int contarAbertas() override;
  void encerrar() override;

  // Ends the session; safe any number of times, from any thread, also from its own callbacks. The
  // end of a registered session is logged once as "suporte saiu:" and `motivo`.
  void close(const std::shared_ptr<Session>& s, std::string_view motivo);
  void sendInfo(Session& s);

  RegistroSessoes& registro() { return registro_; }
  // Every control request type and how it is served; complete once the service is constructed.
  const TabelaPedidos& tabela() const { return tabela_; }
  // osName of this computer, found once.
  const std::string& nomeSistema() const { return nomeSistema_; }
  EstadoTela& tela() { return ambiente_.valores.tela; }
  AmbienteSessoes& ambiente() { return ambiente_; }
  const LimitesSessoes& limites() const { return limites_; }
  // Time limits of the service's sessions (their block requests); items must not wait.
  Temporizador& temporizador() { return temporizador_; }
  // Runs work on a task of its own, owned by this service.
  void emTarefa(std::function<void(std::stop_token)> f) { tarefas_.iniciar(std::move(f)); }
  // The clipboard sync's process-wide side, shared by every session.
  AmbienteArea& area() { return area_; }
  // Sends one JSON text to every session whose control channel is open.
  void enviarATodas(const std::string& texto);
  // "start a task that adds <evento> to the access history".
  void historicoDepois(std::string evento);

 private:
  void open(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& dc);
  void openCtl(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& ctl);
  void joined(Session& s);
  // Starts the capture task unless one runs; under muSessoes.
  void iniciarCaptura();
  // The capture task's view of the sessions; takes muSessoes.
  void varrerAlvos(VarreduraAlvos& v);
  void ligarCanal(const std::weak_ptr<Session>& fraca, const std::shared_ptr<CanalDados>& canal);
  // Takes a place for a new session in set-up; false at the cap or once encerrar has begun.
  bool reservar(const std::shared_ptr<Session>& s);
  // Gives the session its connection; false (the connection is closed) when close came first.
  bool adotar(Session& s, const std::shared_ptr<ConexaoPar>& pc);
  // Moves the session from set-up to sessoes; false when close came first.
  bool registrar(const std::shared_ptr<Session>& s);
  void sairDoPreparo(const std::shared_ptr<Session>& s);
  // muSessoes: no live session, registered or still in set-up, has its screen open; capture may end.
  bool semTelaAberta() const;
  // The session's connection missed its deadline.
  void vencerPrazo(const std::shared_ptr<Session>& s);
  // The video's rate control, for the life of the service.
  void controlarTaxa(std::stop_token parar);

  AmbienteSessoes ambiente_;
  const LimitesSessoes limites_;
  TabelaPedidos tabela_;  // before everything whose tasks serve requests from it
  RegistroSessoes registro_;
  std::set<std::shared_ptr<Session>> emPreparo_;  // muSessoes: sessions in handleOffer
  bool encerrando_ = false;                       // muSessoes
  const std::string nomeSistema_;
  MedidorCpu cpu_;
  MemoriaAreaTransf memoriaArea_;
  AmbienteArea area_;
  AmbienteCaptura ambienteCaptura_;
  // The chat and the drawing overlay, shared by every session; their windows are closed by encerrar.
  Chat chat_;
  Sobreposicao sobreposicao_;
  Tarefas tarefas_;
  // Block limits and the overlay's idle close; after tarefas_ and sobreposicao_, which its items use.
  Temporizador temporizador_{kLimitesBloqueioPendentes};
  PrazoConexao prazo_;  // after what its callback (close) uses
};

// The sessions factory of the agent role.
std::unique_ptr<Sessoes> criarSessoes(AmbienteSessoes ambiente);

}  // namespace quorva
