// The limits that keep one console, or many offers, from taking the computer's resources.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "base/estrutura_json.h"
#include "clipboard/ambiente_area.h"

namespace quorva {

// A session whose connection has not reached "connected" this long after its answer went out is
// closed: an offer without a usable candidate never connects, and each such session holds a
// pipeline with its threads and sockets.
inline constexpr std::chrono::seconds kPrazoConexao{30};

// Sessions alive at once, those being set up included. A computer is normally served by one
// technician, at times by two or three of a team; eight leaves room for that and bounds what
// offers can take (each session costs about six threads and a dozen descriptors before any
// screen is shared). The same number as the intake's slots, so set-ups in flight alone never
// reach it from one burst of offers.
inline constexpr std::size_t kMaximoSessoes = 8;

// Requests of one slow kind (setpw, callc) waiting behind the one in hand, per session.
inline constexpr std::size_t kPedidosEmEspera = 4;

// File requests (ls, get, find, pq, zipdir, unzip) of one session served at once, each on a task of
// its own. A download holds its task until the whole file is out, so this is also how many
// downloads one session runs side by side; a panel rarely has more than a few going.
inline constexpr std::size_t kTarefasArquivos = 16;

// File requests of one session waiting for one of those tasks; more are refused.
inline constexpr std::size_t kArquivosEmEspera = 64;

// Clipboard requests (clipt, clipset, clipf, cbget) of one session served at once. All of them end
// up on the one desktop task, so more would only wait there.
inline constexpr std::size_t kTarefasArea = 2;

// System-tool requests (ps, svc, dev, kill, svcact, power, run) of one session served at once: a
// list may take seconds, and an action should not wait behind it.
inline constexpr std::size_t kTarefasSistema = 4;

// How much structure a control text may carry; one beyond either limit is ignored, like a text that
// is not JSON, before a parser builds anything of it. A request is one flat object: its deepest
// member is a point of "pts" (three levels), its longest lists a stroke's 400 points (about 1,200
// values) and the paths of a clipboard request (one per file). Parsing takes some tens of bytes per
// value besides the text: a text within these limits costs at most about 2 MB more (1.7 MB measured
// for 16,384 members), where 8 MiB of nested brackets took 250 MB and one list of zeros 100 MB.
inline constexpr LimitesJson kLimitesTextoCtl{.profundidade = 16, .elementos = 16384};

// Refused requests of one kind are logged at the first and then at every this many.
inline constexpr std::uint64_t kIntervaloLogRecusas = 50;

// A block of the computer's own keyboard and mouse ends by itself this long after it was asked for.
inline constexpr std::chrono::seconds kLimiteBloqueio{900};

// Block limits running at once, for every session; each "block" request with on true starts one.
// Beyond this a request starts none, and the earlier ones, which fall sooner, end the block.
inline constexpr std::size_t kLimitesBloqueioPendentes = 64;

// What a sessions service is given; tests shorten the deadlines and lower the cap.
struct LimitesSessoes {
  std::chrono::milliseconds prazoConexao = kPrazoConexao;
  std::size_t maximoSessoes = kMaximoSessoes;
  std::chrono::milliseconds limiteBloqueio = kLimiteBloqueio;
  TemposArea area{};
};

}  // namespace quorva
