#include "signal/ligacao_broker.h"

#include <mqtt/async_client.h>

#include <condition_variable>
#include <mutex>

#include "base/registro.h"
#include "signal/espera_reconexao.h"
#include "signal/id_cliente.h"
#include "signal/limites_entrada.h"
#include "signal/parametros_mqtt.h"

namespace quorva {
namespace {

// The library (Paho C 1.3) never says why a connection was lost.
constexpr std::string_view kCausaDesconhecida = "conexão perdida";

bool usaTls(std::string_view url) {
  return url.starts_with("ssl://") || url.starts_with("mqtts://") || url.starts_with("wss://");
}

mqtt::connect_options opcoesConexao(const std::string& url) {
  mqtt::connect_options o;
  o.set_mqtt_version(MQTTVERSION_3_1_1);
  o.set_clean_session(true);
  o.set_keep_alive_interval(kKeepAliveMqtt);
  o.set_connect_timeout(kTempoConexaoMqtt);
  // The broker task keeps its own schedule: the library's automatic reconnection would also retry
  // a first connection that failed, on its own back-off.
  o.set_automatic_reconnect(false);
  if (usaTls(url)) {
    // No trust store named: the library then loads OpenSSL's default verify paths (the system store,
    // or SSL_CERT_FILE / SSL_CERT_DIR when set).
    mqtt::ssl_options ssl;
    ssl.set_enable_server_cert_auth(true);
    ssl.set_verify(true);  // host name (or IP address) against the certificate
    o.set_ssl(std::move(ssl));
  }
  return o;
}

}  // namespace

struct LigacaoBroker::Nucleo final : mqtt::iaction_listener {
  enum class Estado { parada, tentando, conectada, perdida, falhou };

  Nucleo(std::string u, std::string t, std::string id, EntradaMensagens& e, std::shared_ptr<const TratadorMensagem> tr)
      : url(std::move(u)), topico(std::move(t)), idCliente(std::move(id)), entrada(e), tratador(std::move(tr)) {}

  const std::string url;
  const std::string topico;
  const std::string idCliente;
  EntradaMensagens& entrada;
  const std::shared_ptr<const TratadorMensagem> tratador;
  mqtt::async_client* cliente = nullptr;  // set before any callback is registered

  std::mutex mu;
  std::condition_variable_any mudou;
  Estado estado = Estado::parada;
  bool fechado = false;
  int emCallback = 0;

  // Admits a library callback; false once the link is closed for them.
  class Admissao {
   public:
    explicit Admissao(Nucleo& n) : n_(n) {
      std::lock_guard lk(n_.mu);
      aceita_ = !n_.fechado;
      if (aceita_) ++n_.emCallback;
    }
    ~Admissao() {
      if (!aceita_) return;
      std::lock_guard lk(n_.mu);
      if (--n_.emCallback == 0) n_.mudou.notify_all();
    }
    Admissao(const Admissao&) = delete;
    Admissao& operator=(const Admissao&) = delete;
    explicit operator bool() const { return aceita_; }

   private:
    Nucleo& n_;
    bool aceita_;
  };

  // Shuts callbacks out and waits for those still running. Never called from a callback.
  void fechar() {
    std::unique_lock lk(mu);
    fechado = true;
    mudou.wait(lk, [this] { return emCallback == 0; });
  }

  void mudar(Estado novo) {
    {
      std::lock_guard lk(mu);
      estado = novo;
    }
    mudou.notify_all();
  }

  void aoConectar() {
    const Admissao a(*this);
    if (!a) return;
    logar("broker conectado:", url);
    // Clean sessions: the broker forgets the subscription with every connection.
    try {
      cliente->subscribe(topico, 0, nullptr, *this);
    } catch (const mqtt::exception&) {
      // Only refused when the connection is already gone; its loss is reported on its own.
    }
    mudar(Estado::conectada);
  }

  void aoPerder(const std::string& causa) {
    const Admissao a(*this);
    if (!a) return;
    logar("broker perdido:", url, causa.empty() ? kCausaDesconhecida : std::string_view(causa));
    mudar(Estado::perdida);
  }

  void aoReceber(const mqtt::const_message_ptr& m) {
    const Admissao a(*this);
    if (!a || !m) return;
    // get_payload() is a reference to the library's own copy: an oversized payload is dropped
    // before anything of ours copies it.
    const mqtt::binary& payload = m->get_payload();
    if (payload.size() > kTamanhoMaximoPayload) return;
    entrada.tratar(payload, tratador);
  }

  // Outcome of a connection attempt or of a subscription.
  void on_failure(const mqtt::token& t) override {
    const Admissao a(*this);
    if (!a) return;
    if (t.get_type() == mqtt::token::Type::SUBSCRIBE) {
      logar("broker recusou a assinatura:", url);
      return;
    }
    {
      std::lock_guard lk(mu);
      if (estado != Estado::tentando) return;
      estado = Estado::falhou;
    }
    mudou.notify_all();
  }
  void on_success(const mqtt::token&) override {}
};

Resultado<std::shared_ptr<LigacaoBroker>> LigacaoBroker::criar(std::string url, std::string topicoMqtt,
                                                                EntradaMensagens& entrada,
                                                                std::shared_ptr<const TratadorMensagem> tratador) {
  auto id = novoIdCliente();
  if (!id) return id.falha();
  auto nucleo = std::make_shared<Nucleo>(std::move(url), std::move(topicoMqtt), std::move(*id), entrada,
                                         std::move(tratador));
  std::unique_ptr<mqtt::async_client> cliente;
  try {
    cliente = std::make_unique<mqtt::async_client>(nucleo->url, nucleo->idCliente);
    nucleo->cliente = cliente.get();
    cliente->set_connected_handler([nucleo](const std::string&) { nucleo->aoConectar(); });
    cliente->set_connection_lost_handler([nucleo](const std::string& causa) { nucleo->aoPerder(causa); });
    cliente->set_message_callback([nucleo](mqtt::const_message_ptr m) { nucleo->aoReceber(m); });
  } catch (const mqtt::exception& e) {
    return Falha{e.what()};
  }
  return std::shared_ptr<LigacaoBroker>(new LigacaoBroker(std::move(nucleo), std::move(cliente)));
}

LigacaoBroker::LigacaoBroker(std::shared_ptr<Nucleo> nucleo, std::unique_ptr<mqtt::async_client> cliente)
    : nucleo_(std::move(nucleo)), cliente_(std::move(cliente)) {}

LigacaoBroker::~LigacaoBroker() {
  nucleo_->fechar();
  cliente_.reset();
}

bool LigacaoBroker::aberta() const { return cliente_->is_connected(); }

bool LigacaoBroker::publicar(const std::string& topicoMqtt, std::string_view texto) {
  if (!cliente_->is_connected()) return false;
  try {
    cliente_->publish(topicoMqtt, texto.data(), texto.size(), 0, false);
    return true;
  } catch (const mqtt::exception&) {
    return false;  // lost in the meantime
  }
}

bool LigacaoBroker::iniciarTentativa() {
  try {
    cliente_->connect(opcoesConexao(nucleo_->url), nullptr, *nucleo_);
    return true;
  } catch (const mqtt::exception&) {
    return false;
  }
}

void LigacaoBroker::executar(std::stop_token parar) {
  using Estado = Nucleo::Estado;
  Nucleo& n = *nucleo_;
  bool jaConectou = false;
  EsperaReconexao espera;

  std::unique_lock lk(n.mu);
  while (!parar.stop_requested()) {
    n.estado = Estado::tentando;
    lk.unlock();
    const bool iniciou = iniciarTentativa();
    lk.lock();
    if (!iniciou && n.estado == Estado::tentando) n.estado = Estado::falhou;

    if (!n.mudou.wait(lk, parar, [&] { return n.estado != Estado::tentando; })) break;
    if (n.estado == Estado::conectada || n.estado == Estado::perdida) {
      jaConectou = true;
      espera.reiniciar();
      if (!n.mudou.wait(lk, parar, [&] { return n.estado == Estado::perdida; })) break;
    }

    // Until the first connection the retries keep their fixed 10-s step: agents start at scattered
    // times, so only a shared loss puts them in step.
    const std::chrono::milliseconds pausa = jaConectou ? espera.proxima() : kIntervaloPrimeiraConexao;
    n.mudou.wait_for(lk, parar, pausa, [] { return false; });
  }
  lk.unlock();
  encerrar();
}

void LigacaoBroker::encerrar() {
  Nucleo& n = *nucleo_;
  {
    // The client must not be torn down under an attempt still in flight.
    std::unique_lock lk(n.mu);
    n.mudou.wait_for(lk, kTempoConexaoMqtt + kEsperaReconexaoMinima,
                     [&] { return n.estado != Nucleo::Estado::tentando; });
  }
  if (cliente_->is_connected()) {
    try {
      cliente_->disconnect(static_cast<int>(std::chrono::milliseconds(kTempoDesconexaoMqtt).count()))
          ->wait_for(kTempoDesconexaoMqtt + kEsperaReconexaoMinima);
    } catch (const mqtt::exception&) {
      // Already gone.
    }
  }
  n.fechar();
}

}  // namespace quorva
