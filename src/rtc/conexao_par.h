// A WebRTC peer connection that answers one remote offer: the data channels the remote peer
// creates and, optionally, the shared VP8 video track. A thin layer over GStreamer's webrtcbin.
//
// Lifecycle: criar(); set the callbacks; aplicarOferta(); optionally adicionarTrilha();
// criarResposta(); aguardarCandidatos(); descricaoLocal() gives the answer to send, with every
// candidate gathered so far. These steps are called once each, in this order, from one thread
// that is not a GStreamer thread. fechar() ends the connection at any moment and releases
// everything; it is also what the destructor does.
//
// Threads: every callback of the connection and of its channels runs on the connection's own
// serial queue (one thread per connection): one at a time, in the order the events happened,
// never on a GStreamer thread, so a slow callback delays only this connection. A callback may
// call any method here, fechar() included. What a callback throws is caught and logged. Callbacks
// are kept until fechar(): to avoid a reference cycle, capture the owner of this connection by
// weak_ptr, or rely on fechar() to drop them. The queue has no bound: webrtcbin 1.22 has no
// back-pressure on received messages either (it queues them on its own thread), so callbacks
// must keep up with the link and hand long work to a task of their own.
//
// fechar() is idempotent and may be called from any thread, also from inside a callback. After it
// returns no callback starts any more; called from elsewhere than a callback it also waits for a
// callback still running (so never call it holding a lock that a callback takes) and for the
// pipeline to stop; called from inside a callback it leaves that work to a teardown thread, and
// the running callback finishes normally. It first closes the open channels and waits up to a
// second for the peer to confirm, so that the peer learns at once that the session ended.
//
// The peer's end. webrtcbin 1.22 turns neither a peer that closes the connection nor one that
// vanishes into a state until ICE gives up, about 50 s later. So the connection reports "closed" as
// soon as the peer's goodbye arrives (an SCTP abort or shutdown of the data association, or DTLS
// close_notify: what a browser's RTCPeerConnection.close() sends; a tab closed without calling it
// sends nothing), and "failed" when the peer stopped answering while the connection was sending to
// it (silencio_par.h: 8 to 10 s when something is sent every few seconds). Either is reported once,
// and webrtcbin's later states are not; fechar() then waits for nothing from the peer. A connection
// that sends nothing to a vanished peer still waits for ICE (keepalives that need an answer:
// "failed" after about 50 s). UPnP port mapping is off.
//
// RTCP of the video track: once the answer is set, every RTCP packet the remote peer sends is read
// (rtpbin's internal sessions, signal on-receiving-rtcp): each reception report block of a
// receiver report reaches aoRelatorio, and each picture loss indication or full intra request
// reaches aoPedidoQuadroChave once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "rtc/canal_dados.h"
#include "rtc/config_conexao.h"
#include "rtc/estado_conexao.h"
#include "rtc/relatorio_recepcao.h"
#include "rtc/trilha_video.h"

namespace quorva {

class ConexaoPar {
 public:
  using AoEstado = std::function<void(EstadoConexao)>;
  using AoCanal = std::function<void(const std::shared_ptr<CanalDados>&)>;
  // The report and the moment its RTCP packet arrived.
  using AoRelatorio = std::function<void(const RelatorioRecepcao&, std::chrono::system_clock::time_point)>;
  using AoPedidoQuadroChave = std::function<void()>;

  // A connection with webrtcbin's defaults, max-bundle, and the first STUN server of `config`.
  static Resultado<std::shared_ptr<ConexaoPar>> criar(const ConfigConexao& config);
  ~ConexaoPar();
  ConexaoPar(const ConexaoPar&) = delete;
  ConexaoPar& operator=(const ConexaoPar&) = delete;

  // Every change of the connection state, and the peer's end (not the "closed" of fechar(), which
  // is not reported).
  void aoMudarEstado(AoEstado f);
  // A channel the remote peer opened; its open event follows right after this callback.
  void aoCanal(AoCanal f);
  void aoRelatorio(AoRelatorio f);
  void aoPedidoQuadroChave(AoPedidoQuadroChave f);

  // Sets the remote offer. Malformed or unusable SDP comes back as the error.
  Erro aplicarOferta(std::string_view sdp);
  // Answers the offer's VP8 video section with the shared track. Fails when the offer has no
  // video section offering VP8; the connection is then usable without video.
  Erro adicionarTrilha(TrilhaVideo& trilha);
  // Creates the answer and sets it as the local description; candidate gathering starts.
  Erro criarResposta();
  // Waits until candidate gathering is complete (true) or the time limit or fechar() comes first.
  bool aguardarCandidatos(std::chrono::milliseconds limite);
  // The local description's SDP with the candidates gathered so far.
  Resultado<std::string> descricaoLocal() const;

  // The last state reported; fechado after fechar().
  EstadoConexao estado() const;

  void fechar();

  // Internal; named here only so that the implementation's GStreamer handlers can use them.
  struct Nucleo;
  struct Recursos;

 private:
  ConexaoPar() = default;

  std::shared_ptr<Nucleo> n_;
  mutable std::mutex muRecursos_;  // held by the set-up steps while they run, and by fechar()
  std::unique_ptr<Recursos> r_;
};

}  // namespace quorva
