/*
 * Runs a test-side MQTT client. The constructor installs a callback that stamps each payload with
 * its arrival time into a deque under mu_ and wakes waiters, then connects over TLS and blocks
 * until connected. assinar and publicar block on the broker's token for up to kPrazo. receber and
 * receberComChegada pop the oldest queued message.
 */
#include "support/console_teste.h"

#include <openssl/rand.h>

#include <mqtt/async_client.h>

#include "base/hex.h"

namespace quorva::teste {
namespace {

using namespace std::chrono_literals;

constexpr auto kPrazo = 10s;

std::string idConsole() {
  unsigned char b[6];
  // A random suffix keeps consoles that share one broker from using the same client id.
  RAND_bytes(b, sizeof b);
  return "console-" + hexMinusculo(b);
}

void esperar(const mqtt::token_ptr& t, const char* oQue) {
  // A timeout becomes an exception that names the operation, e.g. "console: sem resposta a
  // subscribe".
  if (!t->wait_for(kPrazo)) throw std::runtime_error(std::string("console: sem resposta a ") + oQue);
}

}  // namespace

ConsoleTeste::ConsoleTeste(const std::string& url, const std::filesystem::path& arquivoCA)
    : cliente_(std::make_unique<mqtt::async_client>(url, idConsole())) {
  cliente_->set_message_callback([this](mqtt::const_message_ptr m) {
    {
      std::lock_guard lk(mu_);
      recebidas_.push_back({std::chrono::steady_clock::now(), m->to_string()});
    }
    chegou_.notify_all();
  });
  mqtt::ssl_options ssl;
  ssl.set_trust_store(arquivoCA.string());
  ssl.set_enable_server_cert_auth(true);
  ssl.set_verify(true);
  mqtt::connect_options o;
  o.set_mqtt_version(MQTTVERSION_3_1_1);
  o.set_clean_session(true);
  o.set_connect_timeout(kPrazo);
  o.set_ssl(std::move(ssl));
  esperar(cliente_->connect(o), "connect");
}

ConsoleTeste::~ConsoleTeste() {
  try {
    // The catch keeps the destructor from throwing when disconnecting fails.
    if (cliente_->is_connected()) cliente_->disconnect(250)->wait_for(kPrazo);
  } catch (const mqtt::exception&) {
    // The broker may be gone already.
  }
}

void ConsoleTeste::assinar(const std::string& topicoMqtt) { esperar(cliente_->subscribe(topicoMqtt, 0), "subscribe"); }

void ConsoleTeste::publicar(const std::string& topicoMqtt, std::string_view payload) {
  esperar(cliente_->publish(topicoMqtt, payload.data(), payload.size(), 0, false), "publish");
}

std::optional<std::string> ConsoleTeste::receber(std::chrono::milliseconds limite) {
  auto r = receberComChegada(limite);
  if (!r) return std::nullopt;
  return std::move(r->payload);
}

std::optional<ConsoleTeste::Recebida> ConsoleTeste::receberComChegada(std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  // The predicate guards against spurious wakeups and returns at once when a message is already
  // queued.
  if (!chegou_.wait_for(lk, limite, [this] { return !recebidas_.empty(); })) return std::nullopt;
  Recebida r = std::move(recebidas_.front());
  recebidas_.pop_front();
  return r;
}

}  // namespace quorva::teste
