#include "rtc/gst_inicio.h"

#include <mutex>

#include "rtc/gst_ptr.h"

namespace quorva {
namespace {

Erro iniciarUmaVez() {
  GError* bruto = nullptr;
  if (gst_init_check(nullptr, nullptr, &bruto) == FALSE) {
    const ErroG erro(bruto);
    return falhaDeGError("GStreamer não iniciou", erro.get());
  }
  // A missing plugin would otherwise only show as a connection that never answers.
  for (const char* nome : {"webrtcbin", "nicesrc", "dtlssrtpenc", "sctpenc", "appsrc", "rtpvp8pay"}) {
    const ObjetoGst<GstElementFactory> fabrica(gst_element_factory_find(nome));
    if (!fabrica) return falhou(std::string("elemento GStreamer ausente: ") + nome);
  }
  return {};
}

}  // namespace

Erro iniciarGst() {
  static std::once_flag uma;
  static Erro resultado;
  std::call_once(uma, [] { resultado = iniciarUmaVez(); });
  return resultado;
}

}  // namespace quorva
