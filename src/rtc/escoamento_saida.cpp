/*
 * Pad probes on each DTLS encoder's output stamp the time of every outgoing buffer, and closing
 * sleeps until that stamp is old enough or its deadline passes.
 */
#include "rtc/escoamento_saida.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace quorva {

struct EscoamentoSaida::Atividade {
  std::atomic<std::chrono::steady_clock::rep> ultima{0};

  void notar() { ultima.store(std::chrono::steady_clock::now().time_since_epoch().count()); }
  std::chrono::steady_clock::time_point quando() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ultima.load()));
  }
};

EscoamentoSaida::EscoamentoSaida(GstElement* webrtc) : atividade_(std::make_shared<Atividade>()) {
  for (auto& pad : padsInternos(webrtc, "dtlsenc", "src")) {
    sondas_.emplace_back(std::move(pad), [a = atividade_](GstBuffer*) {
      a->notar();
      return true;
    });
  }
}

EscoamentoSaida::~EscoamentoSaida() = default;

void EscoamentoSaida::aguardarSilencio(std::chrono::milliseconds silencio,
                                       std::chrono::steady_clock::time_point limite) const {
  const auto inicio = std::chrono::steady_clock::now();
  for (;;) {
    const auto agora = std::chrono::steady_clock::now();
    if (agora >= limite) return;
    // Silence counts from the later of the call and the last buffer. With 100 ms, a buffer 30 ms
    // before the call ends the wait at call+100; a buffer at call+50 moves it to call+150.
    const auto fimSilencio = std::max(inicio, atividade_->quando()) + silencio;
    if (agora >= fimSilencio) return;
    std::this_thread::sleep_until(std::min(fimSilencio, limite));
  }
}

}  // namespace quorva
