// Connections created and closed in a loop leave nothing of theirs behind: no GStreamer object
// (counted by GStreamer's leaks tracer) and no C++ object (checked through weak references here, and by
// LeakSanitizer in the address-sanitizer build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/rtc/lado_agente.h"
#include "rtc/gst_inicio.h"
#include "rtc/gst_ptr.h"
#include "support/rtc/console_webrtc.h"
#include "support/rtc/negociacao.h"
#include "support/rtc/rtp_vp8_teste.h"

namespace quorva {
namespace {

// What one connection builds. (A data channel is a plain GObject, invisible to the tracer; each has
// two WebRTCErrorIgnoreBin instead. GstDtlsConnection is left out: after a completed handshake its
// DTLS timer keeps it a few seconds beyond its pipeline, on the console side as much as here.)
const char* const kTipos[] = {"GstPipeline",   "GstWebRTCBin",           "WebRTCErrorIgnoreBin", "GstAppSrc",
                              "GstWebRTCNice", "GstWebRTCRTPTransceiver", "GstSctpEnc"};

// GStreamer's leaks tracer keeps the list of live objects of these types. It is set up by the
// environment at GStreamer's start, which comes later than this.
const bool kRastreio = [] {
  std::string tracer = "leaks(filters=\"";
  for (const char* t : kTipos) tracer += std::string(t) + ",";
  tracer.back() = '"';
  tracer += ")";
  return ::setenv("GST_TRACERS", tracer.c_str(), 0) == 0;
}();

GstTracer* rastreador() {
  GList* ativos = gst_tracing_get_active_tracers();
  GstTracer* achado = nullptr;
  for (GList* l = ativos; l != nullptr; l = l->next) {
    if (achado == nullptr && g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "GstLeaksTracer") == 0) {
      achado = GST_TRACER(gst_object_ref(l->data));
    }
  }
  g_list_free_full(ativos, gst_object_unref);
  return achado;
}

// Objects of the traced types made since tracking started and still alive, by type. Objects that
// existed before (other tests, the frame encoder) are not counted, even when they go away later.
class Vivos {
 public:
  explicit Vivos(GstTracer* rastreio) : rastreio_(rastreio) {
    g_signal_emit_by_name(rastreio_, "activity-start-tracking");
  }

  std::map<std::string, int> agora() {
    GstStructure* bruta = nullptr;
    g_signal_emit_by_name(rastreio_, "activity-get-checkpoint", &bruta);
    const std::unique_ptr<GstStructure, LiberadorC<gst_structure_free>> ponto(bruta);
    for (const auto& [lista, sinal] : {std::pair{"objects-created-list", 1}, std::pair{"objects-removed-list", -1}}) {
      const GValue* v = gst_structure_get_value(ponto.get(), lista);
      for (guint i = 0; v != nullptr && i < gst_value_list_get_size(v); ++i) {
        const GstStructure* r = gst_value_get_structure(gst_value_list_get_value(v, i));
        auto& [tipo, n] = porEndereco_[gst_structure_get_string(r, "address")];
        tipo = gst_structure_get_string(r, "type-name");
        n += sinal;
      }
    }
    std::map<std::string, int> contagem;
    for (const auto& [endereco, registro] : porEndereco_) {
      if (registro.second > 0) contagem[registro.first] += registro.second;
    }
    return contagem;
  }

 private:
  GstTracer* rastreio_;
  std::map<std::string, std::pair<std::string, int>> porEndereco_;
};

TEST(Vida, VinteConexoesAbertasEFechadasNaoDeixamNada) {
  ASSERT_TRUE(kRastreio);
  ASSERT_EQ(iniciarGst(), Erro{});
  const ObjetoGst<GstTracer> rastreio(rastreador());
  ASSERT_TRUE(rastreio) << "GST_TRACERS was set before GStreamer started";
  TrilhaVideo trilha;
  const auto quadro = teste::quadrosVp8(1).front();
  teste::EmpacotadorTeste empacotador;
  Vivos vivos(rastreio.get());
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    std::weak_ptr<ConexaoPar> pc;
    std::weak_ptr<CanalDados> canal;
    {
      const bool video = i % 2 == 1;
      // Browsers hide their host addresses behind mDNS names; the lookups must not hold anything.
      std::vector<std::string> mdns;
      if (i % 4 < 2) mdns = {"3f1c8a52-6b1e-4a0e-9d55-0c2f7e9b1a44.local"};
      teste::ConsoleWebrtc console({.video = video, .candidatosMdns = mdns});
      teste::LadoAgente agente;
      agente.eco = true;
      ASSERT_TRUE(teste::negociar(console, *agente.pc, video ? &trilha : nullptr).ok());
      ASSERT_TRUE(agente.aguardarEvento("aberto c"));
      // The agent's side opens first; the console may send only once its own side is open too.
      ASSERT_TRUE(console.aguardarAberto("c"));
      console.enviarTexto("c", "ping");
      ASSERT_EQ(console.aguardarMensagens("c", 1).size(), 1u);
      if (video) {
        const auto captura = std::chrono::steady_clock::now();
        trilha.enviarPacotes(empacotador.empacotar(quadro, captura), captura);
      }
      pc = agente.pc;
      canal = agente.canal("c");
      // What lives now: both sides' pipelines and webrtcbins and their four channels.
      auto agora = vivos.agora();
      EXPECT_EQ(agora["GstPipeline"], 2);
      EXPECT_EQ(agora["GstWebRTCBin"], 2);
      EXPECT_EQ(agora["WebRTCErrorIgnoreBin"], 8);
      // webrtcbin feeds each channel from an appsrc; the video input is one more.
      EXPECT_EQ(agora["GstAppSrc"], 4 + (video ? 1 : 0));
      // The agent goes first, as when a session ends, then the console.
      agente.pc->fechar();
      agente.pc.reset();
      agente.canais.clear();
    }
    EXPECT_TRUE(pc.expired());
    EXPECT_TRUE(canal.expired());
    // Everything this round made is gone. A GStreamer streaming thread may drop its last reference
    // to an element a moment after the pipeline stopped: that is no leak, so it is given a moment.
    auto restantes = vivos.agora();
    for (int espera = 0; !restantes.empty() && espera < 100; ++espera) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      restantes = vivos.agora();
    }
    EXPECT_EQ(restantes, (std::map<std::string, int>{}));
  }
  EXPECT_EQ(trilha.conexoes(), 0u);
}

}  // namespace
}  // namespace quorva
