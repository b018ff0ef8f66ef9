// The technician console's side of a WebRTC connection, for tests and benchmarks: a raw webrtcbin
// that creates the offer with its data channels (and optionally a receive-only VP8 section),
// takes the agent's answer, and records what arrives.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorva::teste {

using namespace std::chrono_literals;

class ConsoleWebrtc {
 public:
  struct Opcoes {
    // Channel labels, created in this order. From a '#' on the text only names the channel for the
    // test: "c#2" is a second channel labelled "c".
    std::vector<std::string> canais{"c", "tela"};
    bool video = false;  // adds a receive-only video section and decodes what arrives (VP8)
    int payloadVideo = 96;
    std::string codecVideo = "VP8";
    bool rtcpFbVideo = true;  // the section lists "nack pli" and "ccm fir" feedback
    // Host candidates behind an mDNS name, as browsers announce them, added to the offer's first
    // media section under these names (they resolve to nothing).
    std::vector<std::string> candidatosMdns{};
    // The offer carries none of the candidates gathered, only those of candidatosMdns: an agent can
    // answer it, but the connection never comes up.
    bool semCandidatosReais = false;
    // Sends single messages of up to this many bytes, as a peer that ignores the agent's limit
    // would: both descriptions get a=max-message-size with it (webrtcbin takes the smaller of the
    // two). 0: webrtcbin's default, 65536.
    std::uint64_t maxMensagem = 0;
  };
  using Mensagem = std::variant<std::string, std::vector<std::uint8_t>>;

  explicit ConsoleWebrtc(Opcoes opcoes);
  ~ConsoleWebrtc();
  ConsoleWebrtc(const ConsoleWebrtc&) = delete;
  ConsoleWebrtc& operator=(const ConsoleWebrtc&) = delete;

  // The offer, taken once candidate gathering has completed.
  std::string criarOferta();
  // Sets the agent's answer; returns the error text, empty on success.
  std::string aplicarResposta(const std::string& sdp);

  bool aguardarAberto(const std::string& rotulo, std::chrono::milliseconds limite = 10s);
  bool aguardarFechado(const std::string& rotulo, std::chrono::milliseconds limite = 10s);
  // Waits until `n` messages arrived on the channel and returns all of them.
  std::vector<Mensagem> aguardarMensagens(const std::string& rotulo, std::size_t n,
                                          std::chrono::milliseconds limite = 10s);
  void enviarTexto(const std::string& rotulo, const std::string& texto);
  void enviarBinario(const std::string& rotulo, const std::vector<std::uint8_t>& dados);
  void fecharCanal(const std::string& rotulo);

  // Decoded video frames so far, and waiting for a number of them.
  bool aguardarQuadros(int n, std::chrono::milliseconds limite = 10s);
  // Payload type and SSRC of the last RTP packet received, once one arrived.
  struct Rtp {
    int payload = 0;
    std::uint32_t ssrc = 0;
    bool operator==(const Rtp&) const = default;
  };
  std::optional<Rtp> ultimoRtp() const;
  // For each sender report received so far, how far its RTP time was from the RTP time of the
  // stream at its arrival (as the quickest packet tells it): within a report's transit time when
  // the sender maps its clock to RTP time consistently.
  std::vector<std::chrono::milliseconds> desviosRelatoriosEmissor() const;
  // Asks the agent for a key frame the way a browser does (RTCP feedback).
  void pedirQuadroChave();

  // Stops the console's pipeline; the agent sees its peer vanish.
  void parar();

  // The goodbyes a browser sends when its peer connection closes (close(), a closed tab) without
  // closing the channels first.
  struct Despedida {
    bool abortarSctp = true;  // SCTP ABORT on the data association
    bool fecharDtls = true;   // DTLS close_notify
  };
  // Says those goodbyes after the answer was applied. The pipeline keeps running and ICE keeps
  // answering, so nothing but the goodbye can tell the agent.
  void despedir(Despedida d);
  // While set, nothing that the console's pipeline sends leaves (ICE's own checks still do): the
  // agent hears nothing from it but it is still there.
  void calar(bool calado);

  struct Estado;

 private:
  std::shared_ptr<Estado> e_;
  std::vector<std::string> candidatosMdns_;
  bool semCandidatosReais_;
  std::uint64_t maxMensagem_;
};

// `n` VP8 frames of a 160×120 test picture at 15 frames per second, the first a key frame.
std::vector<std::vector<std::uint8_t>> quadrosVp8(int n);

}  // namespace quorva::teste
