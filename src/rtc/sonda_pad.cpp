#include "rtc/sonda_pad.h"

#include <mutex>

namespace quorva {
namespace {

using AoBuffer = SondaPad::AoBuffer;

// A probe's callback is handed over through GLib's hook list, whose locks the thread sanitizer does
// not see; this lock makes the hand-over (creation, use, release) visible to it.
std::mutex muSondas;

GstPadProbeReturn aoPassar(GstPad*, GstPadProbeInfo* info, gpointer dados) {
  std::lock_guard l(muSondas);
  const AoBuffer& f = dadosDeC<AoBuffer>(dados);
  bool passa = true;
  if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    passa = f(GST_PAD_PROBE_INFO_BUFFER(info));
  } else if (GstBufferList* lista = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
    for (guint i = 0; i < gst_buffer_list_length(lista); ++i) passa = f(gst_buffer_list_get(lista, i)) && passa;
  }
  return passa ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

void soltar(gpointer dados) {
  std::lock_guard l(muSondas);
  liberarDadosC<AoBuffer>(dados);
}

gpointer guardar(AoBuffer f) {
  std::lock_guard l(muSondas);
  return dadosParaC(std::move(f));
}

}  // namespace

bool daFabrica(GstElement* e, const char* fabrica) {
  GstElementFactory* f = gst_element_get_factory(e);
  return f != nullptr && g_strcmp0(GST_OBJECT_NAME(f), fabrica) == 0;
}

std::vector<ObjetoGst<GstPad>> padsInternos(GstElement* bin, const char* fabrica, const char* nomePad) {
  std::vector<ObjetoGst<GstPad>> pads;
  if (bin == nullptr || !GST_IS_BIN(bin)) return pads;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
  GValue item = G_VALUE_INIT;
  bool fim = false;
  while (!fim) {
    switch (gst_iterator_next(it, &item)) {
      case GST_ITERATOR_OK: {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        if (daFabrica(e, fabrica)) {
          ObjetoGst<GstPad> pad(gst_element_get_static_pad(e, nomePad));
          if (pad) pads.push_back(std::move(pad));
        }
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(it);
        pads.clear();
        break;
      case GST_ITERATOR_ERROR:
      case GST_ITERATOR_DONE:
        fim = true;
        break;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return pads;
}

SondaPad::SondaPad(ObjetoGst<GstPad> pad, AoBuffer aoBuffer) : pad_(std::move(pad)) {
  if (!pad_) return;
  id_ = gst_pad_add_probe(pad_.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          aoPassar, guardar(std::move(aoBuffer)), soltar);
}

SondaPad::SondaPad(SondaPad&& outra) noexcept : pad_(std::move(outra.pad_)), id_(outra.id_) { outra.id_ = 0; }

SondaPad::~SondaPad() {
  if (pad_ && id_ != 0) gst_pad_remove_probe(pad_.get(), id_);
}

}  // namespace quorva
