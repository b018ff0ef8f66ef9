/*
 * Builds a Status snapshot from the live session count, the open broker count, the config's Name
 * and ID, the access history and the current time in seconds, and hands it to the status file
 * writer. addHistory and the three-second loop both end in writeStatus.
 */
#include "signal/escritor_status.h"

#include <chrono>

#include "base/data_hora.h"
#include "base/tarefas.h"
#include "signal/status.h"

namespace quorva {

EscritorStatus::EscritorStatus(EstadoAgente& estado, std::filesystem::path pastaDados,
                               std::function<int()> contarSessoes, std::function<int()> brokersUp)
    : estado_(estado),
      pastaDados_(std::move(pastaDados)),
      gravador_(pastaDados_),
      contarSessoes_(std::move(contarSessoes)),
      brokersUp_(std::move(brokersUp)) {}

void EscritorStatus::writeStatus() {
  Status s;
  // Counted before sobEstado, so the sessions lock is released before the state lock is taken,
  // which keeps the header's lock order.
  s.Sessions = contarSessoes_();
  estado_.sobEstado([&](const Config& c, const std::vector<std::string>& historico) {
    s.Brokers = brokersUp_();
    s.History = historico;
    s.Name = c.Name;
    s.ID = c.ID;
    s.Updated = agoraMs() / 1000;
  });
  // Failures are not reported: the next cycle tries again.
  [[maybe_unused]] const Erro e = gravador_.gravar(s);
}

void EscritorStatus::addHistory(std::string_view evento) {
  estado_.adicionarHistorico(entradaHistorico(std::chrono::system_clock::now(), evento));
  writeStatus();
}

void EscritorStatus::statusLoop(std::stop_token parar, PastaCompartilhada& compartilhada) {
  // A failure here does not stop the loop; each later write tries again.
  [[maybe_unused]] const Erro e = prepararPastaDados(pastaDados_, compartilhada);
  while (!parar.stop_requested()) {
    writeStatus();
    dormirOuParar(parar, std::chrono::seconds(3));
  }
}

}  // namespace quorva
