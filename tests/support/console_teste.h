// A stand-in for the technician console on the broker side: its own MQTT client, which trusts
// only the given CA, subscribes, publishes raw payloads and collects what it receives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt {
class async_client;
}

namespace quorva::teste {

class ConsoleTeste {
 public:
  // Connects to url ("ssl://localhost:port") and waits for the connection; throws on failure.
  ConsoleTeste(const std::string& url, const std::filesystem::path& arquivoCA);
  ~ConsoleTeste();
  ConsoleTeste(const ConsoleTeste&) = delete;
  ConsoleTeste& operator=(const ConsoleTeste&) = delete;

  // Subscribes with QoS 0 and waits for the broker's acknowledgement.
  void assinar(const std::string& topicoMqtt);
  // Publishes with QoS 0, not retained, and waits until it is written out.
  void publicar(const std::string& topicoMqtt, std::string_view payload);
  // The oldest payload not yet taken, waiting at most limite for one to arrive.
  std::optional<std::string> receber(std::chrono::milliseconds limite);

  struct Recebida {
    std::chrono::steady_clock::time_point chegada;  // when the library handed it over
    std::string payload;
  };
  // As receber, with the time of arrival.
  std::optional<Recebida> receberComChegada(std::chrono::milliseconds limite);

 private:
  std::mutex mu_;
  std::condition_variable chegou_;
  std::deque<Recebida> recebidas_;
  std::unique_ptr<mqtt::async_client> cliente_;  // last: goes before what its callbacks use
};

}  // namespace quorva::teste
