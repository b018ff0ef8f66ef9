// Intake of incoming signalling payloads: each one is handled on a worker under the limiter, or
// dropped and counted when every slot is busy.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/vagas_mensagens.h"

namespace quorva {

// Handles one payload. It runs on a worker thread of the intake and may take seconds.
using TratadorMensagem = std::function<void(const std::string& payload)>;

// Created once at start-up. tratar may be called from any thread, including MQTT library threads:
// it never waits for a slot or for the handler. The workers are as many as the limiter's slots, so
// a payload that got a slot starts at once.
class EntradaMensagens {
 public:
  explicit EntradaMensagens(VagasMensagens& vagas);
  // Lets the workers finish what was accepted, then stops them.
  ~EntradaMensagens();
  EntradaMensagens(const EntradaMensagens&) = delete;
  EntradaMensagens& operator=(const EntradaMensagens&) = delete;

  // Runs tratador with the payload when a slot is free, giving the slot back when it returns or
  // throws; otherwise drops the payload. Returns whether it was accepted. The payload is copied
  // only once a slot is taken, so a drop costs no allocation.
  bool tratar(std::string_view payload, const std::shared_ptr<const TratadorMensagem>& tratador);

  // descartadas: payloads dropped because every slot was busy, since start-up.
  std::uint64_t descartadas() const { return descartadas_.load(std::memory_order_relaxed); }

  // Waits until every accepted payload has been handled and its slot given back.
  void aguardarTratamentos();

 private:
  struct Tarefa {
    std::string payload;
    std::shared_ptr<const TratadorMensagem> tratador;
  };

  void descartar();
  void trabalhar();

  VagasMensagens& vagas_;
  std::atomic<std::uint64_t> descartadas_{0};

  std::mutex mu_;
  std::condition_variable temTarefa_;
  std::condition_variable ocioso_;
  std::deque<Tarefa> fila_;
  int emAndamento_ = 0;
  bool encerrando_ = false;
  std::vector<std::jthread> trabalhadores_;
};

}  // namespace quorva
