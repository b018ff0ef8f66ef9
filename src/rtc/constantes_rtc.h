// Tunable values of the WebRTC adapter.
#pragma once

#include <chrono>
#include <cstddef>

namespace quorva {

// webrtcbin announces no a=max-message-size and silently drops a larger message.
inline constexpr std::size_t kMaxMensagemCanal = 65536;

// Longest text a channel sends, in consecutive messages of kMaxMensagemCanal bytes at most: the
// JSON of a 1 MiB clipboard text, escapes included, fits.
inline constexpr std::size_t kMaxTextoCanal = 8 * 1024 * 1024;

// Longest wait for one webrtcbin action (set a description, create the answer). They take
// milliseconds; the limit only guards against a stuck pipeline.
inline constexpr std::chrono::milliseconds kLimiteAcao{10000};

// How long closing a connection waits for the peer to confirm that its channels closed.
inline constexpr std::chrono::milliseconds kLimiteFechamentoCanais{1000};

// Then the data association's last packets (the replies that complete the peer's side of those
// closes) must leave before the pipeline stops: closing waits for its output to be quiet this
// long, and never longer than the limit.
inline constexpr std::chrono::milliseconds kSilencioSaida{100};
inline constexpr std::chrono::milliseconds kLimiteEscoamento{500};

// A peer is taken as gone when it has answered nothing for this long while this many packets that
// it answers at once were waiting for it (see silencio_par.h); checked this often.
inline constexpr std::chrono::milliseconds kSilencioPar{8000};
inline constexpr int kPacotesSemResposta = 4;
inline constexpr std::chrono::milliseconds kVerificacaoSilencio{250};

// The VP8 clock of the shared video track's RTP.
inline constexpr unsigned kRelogioVp8 = 90000;

// RTP packets waiting in one connection's video input (about 600 KB) before whole frames are
// dropped, oldest first: a stalled connection must not hold frames without bound.
inline constexpr unsigned kPacotesEmEsperaVideo = 512;

// Events a connection's callbacks may have waiting (messages, RTCP reports, new channels). At the
// largest message size that is at most 32 MiB; a peer that outruns its callbacks by more than this
// has its connection failed instead.
inline constexpr std::size_t kFilaEntradaConexao = 512;

// Identity of the shared track in the answer: stream id and track id.
inline constexpr const char* kFluxoVideo = "radiruzizo";
inline constexpr const char* kTrilhaVideo = "video";

}  // namespace quorva
