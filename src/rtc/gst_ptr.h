// Owning wrappers of the GLib and GStreamer handles used by the adapter, and the conversion of a
// GError into this codebase's failure value.
#pragma once

#define GST_USE_UNSTABLE_API 1
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/posse.h"
#include "base/resultado.h"

namespace quorva {

// Any GstObject (elements, pads, buses, transceivers).
template <class T>
using ObjetoGst = std::unique_ptr<T, LiberadorC<gst_object_unref>>;
// A plain GObject that is not a GstObject (data channels, rtpbin's internal sessions).
template <class T>
using ObjetoG = std::unique_ptr<T, LiberadorC<g_object_unref>>;

// Caps, buffers and promises are mini objects (their own unref functions are inline).
struct LiberadorMiniObjeto {
  template <class T>
  void operator()(T* p) const {
    if (p != nullptr) gst_mini_object_unref(GST_MINI_OBJECT_CAST(p));
  }
};

using ErroG = std::unique_ptr<GError, LiberadorC<g_error_free>>;
using TextoG = std::unique_ptr<gchar, LiberadorC<g_free>>;
using CapsG = std::unique_ptr<GstCaps, LiberadorMiniObjeto>;
using BufferG = std::unique_ptr<GstBuffer, LiberadorMiniObjeto>;
using ListaBuffersG = std::unique_ptr<GstBufferList, LiberadorMiniObjeto>;
using PromessaG = std::unique_ptr<GstPromise, LiberadorMiniObjeto>;
using BytesG = std::unique_ptr<GBytes, LiberadorC<g_bytes_unref>>;
using MensagemSdpG = std::unique_ptr<GstSDPMessage, LiberadorC<gst_sdp_message_free>>;
using DescricaoG = std::unique_ptr<GstWebRTCSessionDescription, LiberadorC<gst_webrtc_session_description_free>>;

// A pipeline is stopped before its last reference goes.
struct LiberadorPipeline {
  void operator()(GstElement* p) const {
    if (p == nullptr) return;
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
  }
};
using PipelineG = std::unique_ptr<GstElement, LiberadorPipeline>;

// Takes a new reference to an object the caller does not own.
template <class T>
ObjetoGst<T> novaRef(T* p) {
  return ObjetoGst<T>(p != nullptr ? static_cast<T*>(gst_object_ref(p)) : nullptr);
}
template <class T>
ObjetoG<T> novaRefG(T* p) {
  return ObjetoG<T>(p != nullptr ? static_cast<T*>(g_object_ref(p)) : nullptr);
}

// A new element of the factory, owned (its floating reference sunk); null when the factory is missing.
inline ObjetoGst<GstElement> criarElemento(const char* fabrica) {
  GstElement* e = gst_element_factory_make(fabrica, nullptr);
  return ObjetoGst<GstElement>(e != nullptr ? GST_ELEMENT(gst_object_ref_sink(e)) : nullptr);
}

// Connects a signal handler whose user data (a copy of `dados`) is owned by the signal's closure:
// it lives until the handler is disconnected and any emission in progress has returned.
template <class D>
gulong conectarSinal(gpointer instancia, const char* sinal, GCallback handler, D dados) {
  return g_signal_connect_data(
      instancia, sinal, handler, dadosParaC(std::move(dados)),
      [](gpointer p, GClosure*) { liberarDadosC<D>(p); }, GConnectFlags{});
}

// "prefixo: message of the GError" (or the prefix alone when the library gave no error).
inline Falha falhaDeGError(std::string_view prefixo, const GError* e) {
  std::string texto(prefixo);
  if (e != nullptr && e->message != nullptr) {
    texto += ": ";
    texto += e->message;
  }
  return Falha{std::move(texto)};
}

}  // namespace quorva
