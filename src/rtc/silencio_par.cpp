/*
 * Detects a peer that has gone silent. Probes on webrtcbin's internal sctpenc output mark SCTP
 * packets that demand an answer, and probes on its nicesrc output clear the mark on any incoming
 * packet. A watch thread polls the shared Espera and calls aoCalar once.
 */
#include "rtc/silencio_par.h"

#include <atomic>
#include <chrono>
#include <span>

#include "base/tarefas.h"
#include "rtc/constantes_rtc.h"
#include "rtc/pacote_sctp.h"

namespace quorva {

struct SilencioPar::Espera {
  using Relogio = std::chrono::steady_clock;

  std::atomic<Relogio::rep> desde{0};  // when the oldest unanswered packet left; 0: none waits
  std::atomic<int> semResposta{0};

  void enviado(GstBuffer* pacote) {
    GstMapInfo mapa = GST_MAP_INFO_INIT;
    if (gst_buffer_map(pacote, &mapa, GST_MAP_READ) == FALSE) return;
    const bool pede = pedeResposta(std::span<const std::uint8_t>(mapa.data, mapa.size));
    gst_buffer_unmap(pacote, &mapa);
    if (!pede) return;
    Relogio::rep nenhum = 0;
    // Only the first unanswered packet sets the time, so the silence is measured from the oldest
    // one.
    desde.compare_exchange_strong(nenhum, Relogio::now().time_since_epoch().count());
    semResposta.fetch_add(1);
  }

  void recebido() {
    desde.store(0);
    semResposta.store(0);
  }

  bool calado() const {
    const Relogio::rep d = desde.load();
    // Both a minimum count of unanswered packets and the elapsed kSilencioPar must hold, so one
    // lost packet on a quiet link is not enough.
    if (d == 0 || semResposta.load() < kPacotesSemResposta) return false;
    return Relogio::now() - Relogio::time_point(Relogio::duration(d)) >= kSilencioPar;
  }
};

SilencioPar::SilencioPar(GstElement* webrtc, std::function<void()> aoCalar) : espera_(std::make_shared<Espera>()) {
  for (auto& pad : padsInternos(webrtc, "sctpenc", "src")) {
    sondas_.emplace_back(std::move(pad), [e = espera_](GstBuffer* b) {
      e->enviado(b);
      return true;
    });
  }
  for (auto& pad : padsInternos(webrtc, "nicesrc", "src")) {
    sondas_.emplace_back(std::move(pad), [e = espera_](GstBuffer*) {
      e->recebido();
      return true;
    });
  }
  vigia_ = std::jthread([e = espera_, aoCalar = std::move(aoCalar)](std::stop_token parar) {
    while (!dormirOuParar(parar, kVerificacaoSilencio)) {
      if (e->calado()) {
        aoCalar();
        // aoCalar runs on the watch thread at most once, and the thread then ends.
        return;
      }
    }
  });
}

SilencioPar::~SilencioPar() = default;

}  // namespace quorva
