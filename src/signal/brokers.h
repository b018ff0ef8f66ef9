// The broker links of the process: one MQTT link per configured broker, publication through every
// link open at the moment, and the count of open links.
#pragma once

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "signal/entrada_mensagens.h"

namespace quorva {

class LigacaoBroker;

// brokerErr: the only failure of publish.
inline constexpr std::string_view kNenhumBrokerConectado = "nenhum broker conectado";

// One per process, created at start-up and shared by reference with whoever publishes or reports
// the link count. runSignal runs on one thread (the agent's main flow); publish and brokersUp may
// be called from any thread at any time. entrada must outlive this object. Destroy it only after
// runSignal has returned (or was never called).
class LigacoesBrokers {
 public:
  // brokers: the broker URLs of the deployment ("ssl://host:8883").
  LigacoesBrokers(std::vector<std::string> brokers, EntradaMensagens& entrada);
  ~LigacoesBrokers();
  LigacoesBrokers(const LigacoesBrokers&) = delete;
  LigacoesBrokers& operator=(const LigacoesBrokers&) = delete;

  // Routes the MQTT library's errors to the process log, starts one broker task per broker on the
  // computer topic and waits until parar is requested. Returns once every link is closed and every
  // handler it started has returned.
  void runSignal(std::stop_token parar, const std::string& topico, TratadorMensagem tratador);

  // One broker task: the link joins clientesMQTT, then connects and stays connected until parar
  // is requested.
  void connectBroker(std::stop_token parar, const std::string& url, const std::string& topico,
                     std::shared_ptr<const TratadorMensagem> tratador);

  // Sends the sealed text on the computer topic through every link open at this moment, without
  // waiting for the outcome; "nenhum broker conectado" when none is open.
  Erro publish(std::string_view topico, std::string_view selado);

  // Links whose connection is open now.
  int brokersUp() const;

 private:
  std::vector<std::shared_ptr<LigacaoBroker>> copiarClientes() const;

  const std::vector<std::string> brokers_;
  EntradaMensagens& entrada_;
  mutable std::mutex muBrokers_;
  // Appended when each broker task starts, never shrunk.
  std::vector<std::shared_ptr<LigacaoBroker>> clientesMQTT_;
};

}  // namespace quorva
