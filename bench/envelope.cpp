// Sealing and opening an offer that carries a browser-like SDP of about 4 KB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "signal/envelope.h"

namespace quorva {
namespace {

// Shaped like a browser's offer (one video section, one data section, host/srflx/relay candidates),
// with random identifiers, keys and addresses so that it compresses like a real one.
std::string sdpOferta() {
  // A fixed seed makes every run build the same SDP, so the sizes the benchmarks report stay
  // comparable from run to run.
  std::mt19937 rng(20240611);
  // Draws a uniform integer in [lo, hi], both ends included, and returns it as decimal text.
  auto num = [&](unsigned lo, unsigned hi) { return std::to_string(std::uniform_int_distribution<unsigned>(lo, hi)(rng)); };
  auto texto = [&](std::size_t n) {
    // The alphabet has 64 symbols, so a draw of 0..63 reaches each one and never the terminating
    // null.
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += kAlfabeto[std::uniform_int_distribution<int>(0, 63)(rng)];
    return s;
  };
  // A dotted address whose first part is drawn from 11..223 and last part from 1..254.
  auto ip = [&] { return num(11, 223) + "." + num(0, 255) + "." + num(0, 255) + "." + num(1, 254); };
  std::string impressao;
  // 32 random bytes as two uppercase hex digits each, joined by colons: 32 × 2 + 31 = 95
  // characters.
  for (int i = 0; i < 32; ++i) {
    // Room for two hex digits and the null.
    char b[4];
    std::snprintf(b, sizeof b, "%02X", std::uniform_int_distribution<int>(0, 255)(rng));
    impressao += (i ? ":" : "") + std::string(b);
  }
  // The same ufrag and password go into both media sections, as the candidate list does.
  const std::string ufrag = texto(4), senha = texto(24);

  std::string candidatos;
  // Builds one candidate line; every type but host also carries raddr and rport.
  auto candidato = [&](const std::string& componente, const std::string& tipo) {
    std::string c = "a=candidate:" + num(100000000, 4000000000u) + " " + componente + " udp " +
                    num(1600000000, 2130706431) + " " + ip() + " " + num(40000, 65000) + " typ " + tipo;
    if (tipo != "host") c += " raddr " + ip() + " rport " + num(40000, 65000);
    return c + " generation 0 network-id " + num(1, 3) + " network-cost 10\r\n";
  };
  // Two host, one srflx and one relay candidate, built once and appended to both sections.
  for (const char* tipo : {"host", "host", "srflx", "relay"}) candidatos += candidato("1", tipo);

  std::string s = "v=0\r\no=- " + num(1000000000, 4000000000u) + num(100000000, 999999999) +
                  " 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\na=extmap-allow-mixed\r\n"
                  "a=msid-semantic: WMS\r\n";
  s += "m=video 9 UDP/TLS/RTP/SAVPF 96 97 98 99 100 101 102\r\nc=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\n";
  s += candidatos;
  s += "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:" + senha + "\r\na=ice-options:trickle\r\n";
  s += "a=fingerprint:sha-256 " + impressao + "\r\na=setup:actpass\r\na=mid:0\r\n";
  const char* extmaps[] = {"urn:ietf:params:rtp-hdrext:toffset",
                           "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
                           "urn:3gpp:video-orientation",
                           "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01",
                           "http://www.webrtc.org/experiments/rtp-hdrext/playout-delay",
                           "http://www.webrtc.org/experiments/rtp-hdrext/video-content-type",
                           "http://www.webrtc.org/experiments/rtp-hdrext/video-timing",
                           "http://www.webrtc.org/experiments/rtp-hdrext/color-space",
                           "urn:ietf:params:rtp-hdrext:sdes:mid"};
  int id = 2;
  // Ids start at 2, so the nine extensions get 2 through 10.
  for (const char* e : extmaps) s += "a=extmap:" + std::to_string(id++) + " " + e + "\r\n";
  s += "a=recvonly\r\na=rtcp-mux\r\na=rtcp-rsize\r\n";
  const char* codecs[] = {"VP8/90000", "VP9/90000", "H264/90000", "AV1/90000"};
  // Each codec takes pt for itself and pt + 1 for its rtx line: 96/97, 98/99, 100/101, 102/103.
  int pt = 96;
  for (const char* codec : codecs) {
    const std::string p = std::to_string(pt), rtx = std::to_string(pt + 1);
    s += "a=rtpmap:" + p + " " + codec + "\r\n";
    for (const char* fb : {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"}) {
      s += "a=rtcp-fb:" + p + " " + fb + "\r\n";
    }
    // Only the H264 entry gets an fmtp line with its profile.
    if (std::string(codec).starts_with("H264")) {
      s += "a=fmtp:" + p + " level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\r\n";
    }
    s += "a=rtpmap:" + rtx + " rtx/90000\r\na=fmtp:" + rtx + " apt=" + p + "\r\n";
    pt += 2;
  }
  s += "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n";
  s += candidatos;
  s += "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:" + senha + "\r\na=ice-options:trickle\r\n";
  s += "a=fingerprint:sha-256 " + impressao + "\r\na=setup:actpass\r\na=mid:1\r\na=sctp-port:5000\r\n"
       "a=max-message-size:262144\r\n";
  // Trickle-less offers carry every candidate; add more until the size is that of a real one.
  while (s.size() < 4096) s += candidato("1", "host");
  return s;
}

// Each call rebuilds the SDP, and the fixed seed makes the result identical every time, so every
// benchmark seals the same message.
Msg oferta() {
  return Msg{"offer", "v", "3f9c2a7e-6b1d-4e8a-9c55-0d7e41b2a6f3", 1765880000123, sdpOferta(), "Técnico Suporte",
             "correct horse battery"};
}

// Each byte is derived from its index, so the key is the same on every run and needs no source of
// randomness.
const ChaveComputador kChave = [] {
  ChaveComputador k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(0x5A ^ (i * 31));
  return k;
}();

void BM_seal(benchmark::State& state) {
  const Msg m = oferta();
  // Holds the size of the last sealed output for the counter; it stays 0 if the first seal fails.
  std::size_t tamanho = 0;
  for (auto _ : state) {
    auto selado = seal(kChave, m);
    if (!selado.ok()) {
      state.SkipWithError(selado.falha().texto.c_str());
      // break rather than return, so the counters below are still set.
      break;
    }
    tamanho = selado->size();
    benchmark::DoNotOptimize(selado);
  }
  // The SDP alone, its JSON form and the sealed result, side by side, show what encoding and
  // sealing add.
  state.counters["sdp_bytes"] = static_cast<double>(m.SDP.size());
  state.counters["json_bytes"] = static_cast<double>(jsonMsg(m).size());
  state.counters["selado_bytes"] = static_cast<double>(tamanho);
}
BENCHMARK(BM_seal);

void BM_open(benchmark::State& state) {
  const Msg m = oferta();
  // Sealed once, before the loop, so only open is timed.
  const auto selado = seal(kChave, m);
  if (!selado.ok()) {
    state.SkipWithError(selado.falha().texto.c_str());
    return;
  }
  for (auto _ : state) {
    auto aberto = open(kChave, *selado);
    if (!aberto.ok()) {
      state.SkipWithError(aberto.falha().texto.c_str());
      break;
    }
    benchmark::DoNotOptimize(aberto);
  }
  // selado is known good here, since a failed seal returned above.
  state.counters["selado_bytes"] = static_cast<double>(selado->size());
}
BENCHMARK(BM_open);

void BM_open_chave_errada(benchmark::State& state) {
  const auto selado = seal(kChave, oferta());
  if (!selado.ok()) {
    state.SkipWithError(selado.falha().texto.c_str());
    return;
  }
  ChaveComputador outra = kChave;
  // A key one bit away from the sealing key; the loop times open on it without checking the
  // result.
  outra[0] ^= 1;
  for (auto _ : state) benchmark::DoNotOptimize(open(outra, *selado));
}
BENCHMARK(BM_open_chave_errada);

void BM_topicFor(benchmark::State& state) {
  // A constant 16-character input, so the loop times topicFor alone.
  for (auto _ : state) benchmark::DoNotOptimize(topicFor("0123456789abcdef"));
}
BENCHMARK(BM_topicFor);

}  // namespace
}  // namespace quorva
