// A message handler for tests that records every payload and holds each call until released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "signal/entrada_mensagens.h"

namespace quorva::teste {

class TratadorRetido {
 public:
  // reter false: calls return at once (payloads are still recorded).
  explicit TratadorRetido(bool reter = true);

  TratadorMensagem tratador();
  // Waits until n calls have started.
  bool esperarChamadas(std::size_t n, std::chrono::milliseconds limite);
  // Waits until a call with this payload has started.
  bool esperarPayload(const std::string& payload, std::chrono::milliseconds limite);
  // Lets the held calls, and every later one, return.
  void liberar();
  // Holds the calls that start from now on.
  void reter();
  std::vector<std::string> recebidos();

 private:
  std::mutex mu_;
  std::condition_variable mudou_;
  std::vector<std::string> recebidos_;
  bool liberado_;
};

}  // namespace quorva::teste
