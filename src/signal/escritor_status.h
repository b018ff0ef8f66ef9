// The agent's status writer: status.json every 3 seconds and at once when the access history
// changes.
#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string_view>

#include "core/estado.h"
#include "platform/pasta_compartilhada.h"
#include "signal/gravador_status.h"

namespace quorva {

class EscritorStatus {
 public:
  // contarSessoes counts the live sessions with an open channel under the sessions lock;
  // brokersUp counts the open broker links. Both are called from any thread.
  EscritorStatus(EstadoAgente& estado, std::filesystem::path pastaDados, std::function<int()> contarSessoes,
                 std::function<int()> brokersUp);

  // Writes status.json once. Lock order: the sessions lock is taken and released before muEstado.
  void writeStatus();

  // Puts "DD/MM HH:MM – evento" in front of the history and writes status.json at once.
  void addHistory(std::string_view evento);

  // The status task: prepares the data folder, then writes every 3 seconds until asked to stop.
  void statusLoop(std::stop_token parar, PastaCompartilhada& compartilhada);

 private:
  EstadoAgente& estado_;
  const std::filesystem::path pastaDados_;
  GravadorStatus gravador_;
  std::function<int()> contarSessoes_;
  std::function<int()> brokersUp_;
};

}  // namespace quorva
