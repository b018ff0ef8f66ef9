/*
 * Keeps one LigacaoBroker per configured URL, each run on its own thread for as long as runSignal
 * lasts. A link joins clientesMQTT_ under muBrokers_ before it connects. publish and brokersUp
 * work on a copy of that list, so the lock is not held during network calls. Incoming payloads go
 * through the shared handler into EntradaMensagens.
 */
#include "signal/brokers.h"

#include <thread>

#include "base/registro.h"
#include "base/tarefas.h"
#include "signal/envelope.h"
#include "signal/ligacao_broker.h"
#include "signal/log_mqtt.h"

namespace quorva {

LigacoesBrokers::LigacoesBrokers(std::vector<std::string> brokers, EntradaMensagens& entrada)
    : brokers_(std::move(brokers)), entrada_(entrada) {}

LigacoesBrokers::~LigacoesBrokers() = default;

void LigacoesBrokers::runSignal(std::stop_token parar, const std::string& topico, TratadorMensagem tratador) {
  rotearLogMqtt();
  // Shared so that every link and every queued task holds the same handler.
  const auto t = std::make_shared<const TratadorMensagem>(std::move(tratador));
  {
    std::vector<std::jthread> tarefas;
    tarefas.reserve(brokers_.size());
    // The tasks capture url and topico by reference; these stay valid because the block joins
    // every task before runSignal returns.
    for (const auto& url : brokers_)
      tarefas.emplace_back([this, parar, &url, &topico, t] { connectBroker(parar, url, topico, t); });

    esperarParada(parar);
  }  // joins the broker tasks, which end on the same request
  // Payloads taken in before the links closed may still be in their handlers.
  entrada_.aguardarTratamentos();
}

void LigacoesBrokers::connectBroker(std::stop_token parar, const std::string& url, const std::string& topico,
                                    std::shared_ptr<const TratadorMensagem> tratador) {
  auto ligacao = LigacaoBroker::criar(url, topicoMqtt(topico), entrada_, std::move(tratador));
  // A link that cannot be created ends only its own task; it never joins the list, so it is
  // neither published through nor counted.
  if (!ligacao) {
    logar("broker:", url, ligacao.falha().texto);
    return;
  }
  {
    std::lock_guard lk(muBrokers_);
    clientesMQTT_.push_back(*ligacao);
  }
  (*ligacao)->executar(parar);
}

std::vector<std::shared_ptr<LigacaoBroker>> LigacoesBrokers::copiarClientes() const {
  std::lock_guard lk(muBrokers_);
  return clientesMQTT_;
}

Erro LigacoesBrokers::publish(std::string_view topico, std::string_view selado) {
  const std::string topicoCompleto = topicoMqtt(topico);
  bool algum = false;
  // A link added after the copy is missed by this call.
  for (const auto& c : copiarClientes())
    if (c->publicar(topicoCompleto, selado)) algum = true;
  // With two links where one send succeeds, no error is returned.
  if (!algum) return falhou(std::string(kNenhumBrokerConectado));
  return {};
}

int LigacoesBrokers::brokersUp() const {
  int n = 0;
  for (const auto& c : copiarClientes())
    if (c->aberta()) ++n;
  return n;
}

}  // namespace quorva
