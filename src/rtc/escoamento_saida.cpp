#include "rtc/escoamento_saida.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace quorva {

struct EscoamentoSaida::Atividade {
  std::atomic<std::chrono::steady_clock::rep> ultima{0};

  void notar() { ultima.store(std::chrono::steady_clock::now().time_since_epoch().count()); }
  std::chrono::steady_clock::time_point quando() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ultima.load()));
  }
};

namespace {

using Atividade = EscoamentoSaida::Atividade;

// The probes' data is handed over through GLib's hook list, whose locks the thread sanitizer does
// not see; this lock makes the hand-over (creation, use, release) visible to it. It is only taken
// while a connection closes.
std::mutex muSondas;

GstPadProbeReturn aoSair(GstPad*, GstPadProbeInfo*, gpointer dados) {
  std::lock_guard l(muSondas);
  dadosDeC<std::shared_ptr<Atividade>>(dados)->notar();
  return GST_PAD_PROBE_OK;
}

void soltarSonda(gpointer dados) {
  std::lock_guard l(muSondas);
  liberarDadosC<std::shared_ptr<Atividade>>(dados);
}

gpointer novaSonda(const std::shared_ptr<Atividade>& a) {
  std::lock_guard l(muSondas);
  return dadosParaC(a);
}

bool ehEncoderDtls(GstElement* e) {
  GstElementFactory* f = gst_element_get_factory(e);
  return f != nullptr && g_strcmp0(GST_OBJECT_NAME(f), "dtlsenc") == 0;
}

}  // namespace

EscoamentoSaida::EscoamentoSaida(GstElement* webrtc) : atividade_(std::make_shared<Atividade>()) {
  if (webrtc == nullptr || !GST_IS_BIN(webrtc)) return;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(webrtc));
  GValue item = G_VALUE_INIT;
  bool fim = false;
  while (!fim) {
    switch (gst_iterator_next(it, &item)) {
      case GST_ITERATOR_OK: {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        if (ehEncoderDtls(e)) {
          ObjetoGst<GstPad> saida(gst_element_get_static_pad(e, "src"));
          if (saida) {
            const gulong id = gst_pad_add_probe(
                saida.get(), static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                aoSair, novaSonda(atividade_), soltarSonda);
            if (id != 0) sondas_.emplace_back(std::move(saida), id);
          }
        }
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(it);
        for (auto& [pad, id] : sondas_) gst_pad_remove_probe(pad.get(), id);
        sondas_.clear();
        break;
      case GST_ITERATOR_ERROR:
      case GST_ITERATOR_DONE:
        fim = true;
        break;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

EscoamentoSaida::~EscoamentoSaida() {
  for (auto& [pad, id] : sondas_) gst_pad_remove_probe(pad.get(), id);
}

void EscoamentoSaida::aguardarSilencio(std::chrono::milliseconds silencio,
                                       std::chrono::steady_clock::time_point limite) const {
  const auto inicio = std::chrono::steady_clock::now();
  for (;;) {
    const auto agora = std::chrono::steady_clock::now();
    if (agora >= limite) return;
    const auto fimSilencio = std::max(inicio, atividade_->quando()) + silencio;
    if (agora >= fimSilencio) return;
    std::this_thread::sleep_until(std::min(fimSilencio, limite));
  }
}

}  // namespace quorva
