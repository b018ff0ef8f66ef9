#include "rtc/gst_inicio.h"

#include <mutex>
#include <thread>

#include "rtc/gst_ptr.h"

namespace quorva {
namespace {

// Browsers hide their addresses behind mDNS names (*.local) in their candidates. webrtcbin's ICE
// agent up to GStreamer 1.22 delivers the result of resolving them to the process's default main
// context, and each lookup holds the ICE agent, with its thread, until that result is delivered.
// Nothing else here uses that context: without this loop every browser session would leave its ICE
// agent and thread behind. The loop lives as long as the process.
void rodarContextoPadrao() {
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  std::thread([laco] { g_main_loop_run(laco); }).detach();
}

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
  rodarContextoPadrao();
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
