// The live sessions of the agent: set-up from an accepted offer, the channels' life, teardown.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/tarefas.h"
#include "rtc/canal_dados.h"
#include "screen/cpu.h"
#include "screen/estado_tela.h"
#include "session/registro_sessoes.h"
#include "session/sessoes.h"

namespace quorva {

class ServicoSessoes : public Sessoes {
 public:
  explicit ServicoSessoes(AmbienteSessoes ambiente);
  // Closes every live session and waits for the tasks of this service.
  ~ServicoSessoes() override;
  ServicoSessoes(const ServicoSessoes&) = delete;
  ServicoSessoes& operator=(const ServicoSessoes&) = delete;

  void handleOffer(const OfertaAceita& oferta, const EnviarResposta& responder) override;
  int contarAbertas() override;

  // Ends the session; safe any number of times, from any thread, also from its own callbacks. The
  // end of a registered session is logged once as "suporte saiu:" and `motivo`.
  void close(const std::shared_ptr<Session>& s, std::string_view motivo);
  void sendInfo(Session& s);

  RegistroSessoes& registro() { return registro_; }
  // osName of this computer, found once.
  const std::string& nomeSistema() const { return nomeSistema_; }
  EstadoTela& tela() { return tela_; }
  AmbienteSessoes& ambiente() { return ambiente_; }
  // Runs work on a task of its own, owned by this service.
  void emTarefa(std::function<void(std::stop_token)> f) { tarefas_.iniciar(std::move(f)); }
  // "start a task that adds <evento> to the access history".
  void historicoDepois(std::string evento);

 private:
  void open(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& dc);
  void openCtl(const std::shared_ptr<Session>& s, const std::shared_ptr<CanalDados>& ctl);
  void joined(Session& s);
  void ligarCanal(const std::weak_ptr<Session>& fraca, const std::shared_ptr<CanalDados>& canal);

  AmbienteSessoes ambiente_;
  RegistroSessoes registro_;
  EstadoTela tela_;
  const std::string nomeSistema_;
  MedidorCpu cpu_;
  Tarefas tarefas_;
};

// The sessions factory of the agent role.
std::unique_ptr<Sessoes> criarSessoes(AmbienteSessoes ambiente);

}  // namespace quorva
