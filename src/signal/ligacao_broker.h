// One MQTT link to one broker: connection settings, the connection schedule of its broker task,
// the subscription and the hand-over of incoming payloads to the intake.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "signal/entrada_mensagens.h"

namespace mqtt {
class async_client;
}

namespace quorva {

// Threads: executar is the broker task and runs on one thread, once. aberta and publicar may be
// called from any thread at any time, also after executar returned. The MQTT library calls the
// connection and message callbacks on its own threads; they reach only the link's shared state
// and are shut out (and waited for) before the library client is destroyed, so a link may be
// destroyed on any thread except the library's own.
class LigacaoBroker {
 public:
  // A link to url with a fresh client id: "ssl://host:port" (also "mqtts://", "wss://") with TLS,
  // "tcp://host:port" without. Payloads that arrive on topicoMqtt go to entrada with tratador.
  // Nothing is connected before executar.
  static Resultado<std::shared_ptr<LigacaoBroker>> criar(std::string url, std::string topicoMqtt,
                                                          EntradaMensagens& entrada,
                                                          std::shared_ptr<const TratadorMensagem> tratador);
  ~LigacaoBroker();
  LigacaoBroker(const LigacaoBroker&) = delete;
  LigacaoBroker& operator=(const LigacaoBroker&) = delete;

  // Connects (every 10 s until the first success), subscribes on every connection, reconnects
  // after a loss with waits doubling from 1 s up to 60 s, each drawn within 20% of its step
  // (EsperaReconexao), until parar is requested; then lets an attempt in flight end (at most the
  // 30-s connect time-out), disconnects and returns.
  void executar(std::stop_token parar);

  // Whether the connection is open at this moment.
  bool aberta() const;
  // Sends with QoS 0, not retained, without waiting for the outcome. False when the connection was
  // not open.
  bool publicar(const std::string& topicoMqtt, std::string_view texto);

 private:
  struct Nucleo;

  LigacaoBroker(std::shared_ptr<Nucleo> nucleo, std::unique_ptr<mqtt::async_client> cliente);
  bool iniciarTentativa();
  void encerrar();

  // Declared before the client: the library's callbacks keep it alive until the client is gone.
  std::shared_ptr<Nucleo> nucleo_;
  std::unique_ptr<mqtt::async_client> cliente_;
};

}  // namespace quorva
