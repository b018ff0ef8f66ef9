/*
 * Binds a webrtcbin data channel to CanalDados. The SinaisCanal handlers copy each GStreamer event
 * and post it to the connection's serial queue, reaching the channel only through a weak_ptr. The
 * user's callbacks therefore run on that queue, and the channel is never kept alive or destroyed
 * on a GStreamer thread. mu_ guards the webrtcbin object and the signal ids and is held through
 * every send, so desligar waits out a send in progress.
 */
#include "rtc/canal_gst.h"

#include <exception>

#include "base/formato.h"
#include "base/registro.h"
#include "base/utf8.h"
#include "rtc/constantes_rtc.h"

namespace quorva {

namespace {

bool aberto(GstWebRTCDataChannel* canal) {
  GstWebRTCDataChannelState estado = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
  g_object_get(canal, "ready-state", &estado, nullptr);
  return estado == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

std::string rotuloDe(GstWebRTCDataChannel* canal) {
  gchar* bruto = nullptr;
  g_object_get(canal, "label", &bruto, nullptr);
  const TextoG rotulo(bruto);
  return rotulo ? std::string(rotulo.get()) : std::string();
}

// webrtcbin sends an empty message as zero bytes, which breaks the channel for good.
Erro conferirTamanho(std::size_t tamanho, std::size_t maximo) {
  if (tamanho > maximo) return falhou(formatar("mensagem de %d bytes excede o limite de %d bytes", tamanho, maximo));
  if (tamanho == 0) return falhou("mensagem vazia não pode ser enviada");
  return {};
}

}  // namespace

// The handlers run on GStreamer's threads: they copy what they get and queue it. They never take
// a strong reference to the channel, so the channel is never destroyed on those threads.
struct SinaisCanal {
  // Each connected handler receives this as its user data. The channel and the queue are held
  // weakly so that signals never keep them alive. The close sync and the queue notice are shared
  // because aoFechar and aoFilaBaixa use them without the channel.
  struct Ligacao {
    std::weak_ptr<CanalGst> canal;
    std::weak_ptr<ExecutorSerial> fila;
    std::shared_ptr<Sincronia> fechamento;
    std::shared_ptr<AvisoFila> avisoFila;
  };

  // Messages count against the connection's limit; the close event must never be lost.
  template <class F>
  static void postar(const Ligacao& l, F evento, bool sempre = false) {
    // With the queue gone the event is dropped. The task locks the channel again when it runs and
    // skips the event if the channel is gone by then.
    const auto fila = l.fila.lock();
    if (!fila) return;
    auto tarefa = [canal = l.canal, evento = std::move(evento)] {
      if (const auto c = canal.lock()) evento(*c);
    };
    if (sempre) {
      fila->postarSempre(std::move(tarefa));
    } else {
      fila->postar(std::move(tarefa));
    }
  }

  static void aoTexto(GstWebRTCDataChannel*, gchar* texto, gpointer dados) {
    try {
      postar(*static_cast<Ligacao*>(dados),
             [t = std::string(texto != nullptr ? texto : "")](CanalGst& c) { c.entregarTexto(t); });
    } catch (const std::exception& e) {
      logar("rtc: mensagem perdida:", e.what());
    }
  }

  static void aoBinario(GstWebRTCDataChannel*, GBytes* bytes, gpointer dados) {
    try {
      // The message is passed on without copying; the queued task keeps it alive.
      std::shared_ptr<GBytes> b(bytes != nullptr ? g_bytes_ref(bytes) : g_bytes_new(nullptr, 0), g_bytes_unref);
      postar(*static_cast<Ligacao*>(dados), [b = std::move(b)](CanalGst& c) {
        gsize n = 0;
        const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(b.get(), &n));
        c.entregarBinario(std::span<const std::uint8_t>(p, n));
      });
    } catch (const std::exception& e) {
      logar("rtc: mensagem perdida:", e.what());
    }
  }

  // Called straight from GStreamer rather than through the queue, so esperarFilaAte wakes even
  // while the queue is busy.
  static void aoFilaBaixa(GstWebRTCDataChannel*, gpointer dados) { static_cast<Ligacao*>(dados)->avisoFila->notificar(); }

  static void aoFechar(GstWebRTCDataChannel*, gpointer dados) {
    try {
      const Ligacao& l = *static_cast<Ligacao*>(dados);
      // Done before posting, so that desmontar's aguardarFechamento and any esperarFilaAte waiter
      // wake even after fechar has stopped the queue.
      l.fechamento->fechar();
      l.avisoFila->notificar();
      postar(
          l,
          [](CanalGst& c) {
            // The close is delivered before desligar, whose silenciar would otherwise suppress it.
            c.entregarFechamento();
            c.desligar();
          },
          true);
    } catch (const std::exception& e) {
      logar("rtc: fechamento de canal perdido:", e.what());
    }
  }

  static void aoErro(GstWebRTCDataChannel* bruto, GError* erro, gpointer dados) {
    try {
      // Closing a channel makes webrtcbin report an internal stream error; only errors of an
      // open channel say something.
      if (!aberto(bruto)) return;
      const auto canal = static_cast<Ligacao*>(dados)->canal.lock();
      logar("rtc: erro no canal", canal ? canal->rotulo() : std::string("?"), erro != nullptr ? erro->message : "");
    } catch (...) {
      // Logging only.
    }
  }
};

CanalGst::CanalGst(std::string rotulo, std::weak_ptr<ExecutorSerial> fila)
    : CanalDados(std::move(rotulo)), fila_(std::move(fila)) {}

std::shared_ptr<CanalGst> CanalGst::ligar(GstWebRTCDataChannel* canal, std::weak_ptr<ExecutorSerial> fila) {
  std::shared_ptr<CanalGst> c(new CanalGst(rotuloDe(canal), fila));
  const SinaisCanal::Ligacao l{c, fila, c->fechamento_, c->avisoFila()};
  std::lock_guard trava(c->mu_);
  c->canal_ = novaRefG(canal);
  c->sinais_ = {
      conectarSinal(canal, "on-message-string", G_CALLBACK(SinaisCanal::aoTexto), l),
      conectarSinal(canal, "on-message-data", G_CALLBACK(SinaisCanal::aoBinario), l),
      conectarSinal(canal, "on-close", G_CALLBACK(SinaisCanal::aoFechar), l),
      conectarSinal(canal, "on-error", G_CALLBACK(SinaisCanal::aoErro), l),
      conectarSinal(canal, "on-buffered-amount-low", G_CALLBACK(SinaisCanal::aoFilaBaixa), l),
  };
  return c;
}

CanalGst::~CanalGst() { desligar(); }

void CanalGst::postarAbertura() {
  if (const auto fila = fila_.lock()) {
    // postarSempre keeps the queue limit from dropping the open event. The connection posts the
    // aoCanal task before calling this, so aoCanal runs first on the serial queue and can still
    // set the handlers.
    fila->postarSempre([canal = weak_from_this()] {
      if (const auto c = canal.lock()) c->entregarAbertura();
    });
  }
}

void CanalGst::desligar() {
  {
    std::lock_guard l(mu_);
    if (canal_) {
      // A second call finds canal_ empty and only silences again.
      for (const gulong id : sinais_) g_signal_handler_disconnect(canal_.get(), id);
      sinais_.clear();
      canal_.reset();
    }
  }
  // Runs after mu_ is released, so the captures of dropped handlers may call back into this
  // channel, for example to send.
  silenciar();
}

bool CanalGst::aguardarFechamento(std::chrono::steady_clock::time_point limite) {
  std::unique_lock l(fechamento_->mu);
  return fechamento_->cv.wait_until(l, limite, [&] { return fechamento_->fechada; });
}

bool CanalGst::desligado() const {
  std::lock_guard l(mu_);
  return !canal_;
}

Erro CanalGst::enviarTexto(std::string_view texto) {
  if (auto e = conferirTamanho(texto.size(), kMaxTextoCanal)) return e;
  // webrtcbin sends a C string: a NUL byte would silently cut the message.
  if (texto.find('\0') != std::string_view::npos) return falhou("mensagem de texto com byte nulo");
  std::string pedaco;
  // Held across the pieces: another sender of this channel waits until the last one is out.
  std::lock_guard l(mu_);
  while (!texto.empty()) {
    // corteUtf8 gives a cut of at most kMaxMensagemCanal bytes that falls between code points. The
    // piece is copied because the send takes a NUL-terminated string. With a 65536-byte limit,
    // 150000 ASCII bytes go out as 65536, 65536 and 18928.
    pedaco.assign(texto.substr(0, corteUtf8(texto, kMaxMensagemCanal)));
    texto.remove_prefix(pedaco.size());
    // Checked for each piece: a close partway through returns an error after the earlier pieces
    // have gone out.
    if (!canal_ || !aberto(canal_.get())) return falhou("canal fechado");
    GError* bruto = nullptr;
    if (gst_webrtc_data_channel_send_string_full(canal_.get(), pedaco.c_str(), &bruto) == FALSE) {
      const ErroG erro(bruto);
      return falhaDeGError("envio no canal " + rotulo(), erro.get());
    }
  }
  return {};
}

Erro CanalGst::enviarBinario(std::span<const std::uint8_t> dados) {
  if (auto e = conferirTamanho(dados.size(), kMaxMensagemCanal)) return e;
  const BytesG bytes(g_bytes_new(dados.data(), dados.size()));
  std::lock_guard l(mu_);
  if (!canal_ || !aberto(canal_.get())) return falhou("canal fechado");
  GError* bruto = nullptr;
  if (gst_webrtc_data_channel_send_data_full(canal_.get(), bytes.get(), &bruto) == FALSE) {
    const ErroG erro(bruto);
    return falhaDeGError("envio no canal " + rotulo(), erro.get());
  }
  return {};
}

std::uint64_t CanalGst::bufferedAmount() const {
  std::lock_guard l(mu_);
  if (!canal_) return 0;
  guint64 n = 0;
  g_object_get(canal_.get(), "buffered-amount", &n, nullptr);
  return n;
}

bool CanalGst::estaAberto() const {
  std::lock_guard l(mu_);
  return canal_ && aberto(canal_.get());
}

void CanalGst::definirMarcaFila(std::uint64_t limite) {
  std::lock_guard l(mu_);
  // When webrtcbin's queue falls to this threshold it emits on-buffered-amount-low, which reaches
  // aoFilaBaixa.
  if (canal_) g_object_set(canal_.get(), "buffered-amount-low-threshold", static_cast<guint64>(limite), nullptr);
}

void CanalGst::fechar() {
  std::lock_guard l(mu_);
  // This only starts the close. After desligar it does nothing.
  if (canal_) gst_webrtc_data_channel_close(canal_.get());
}

}  // namespace quorva
