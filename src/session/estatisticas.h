// Link statistics of a session: round-trip time and loss from the console's RTCP receiver reports,
// the "st" notice to the panel every 2 seconds, and a sample in the quality log every 10 seconds.
//
// Threads: notarRelatorio runs on the session's RTCP reader (the only writer of the link fields);
// the other functions may run on any thread and read the fields lock-free. A reader may see the
// fields of two different reports mixed, which is accepted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/carga.h"
#include "rtc/relatorio_recepcao.h"
#include "screen/cpu.h"
#include "screen/estado_tela.h"
#include "session/registro_sessoes.h"
#include "session/sessao.h"

namespace quorva {

inline constexpr std::chrono::milliseconds kPeriodoEstatisticas{2000};
// Every fifth notice (every 10 seconds) also goes to the quality log.
inline constexpr int kAvisosPorAmostra = 5;
// Longer round trips are taken for a broken measurement (a stale or foreign LSR), not for the link.
inline constexpr std::int64_t kRttMaximoMs = 10000;
// The baseline follows a rise by this fraction of the difference per report.
inline constexpr std::int64_t kDivisorSubidaBase = 200;

// Middle 32 bits of the NTP timestamp of t, the clock that RTCP's LSR and DLSR are in: the low 16
// bits of the NTP seconds and the high 16 bits of the fraction.
std::uint32_t ntpMeio(std::chrono::system_clock::time_point t);

// Takes one reception report of the console, received at agora: loss always; round-trip time and
// baseline when the report refers to a sender report and the result is believable. Logs the
// session's first round-trip time.
void notarRelatorio(Session& s, const RelatorioRecepcao& r,
                    std::chrono::system_clock::time_point agora = std::chrono::system_clock::now());

// Milliseconds since the session's last reception report, or -1 when none has arrived.
std::int64_t idadeRelatorio(const Session& s,
                            std::chrono::system_clock::time_point agora = std::chrono::system_clock::now());

// "rtt=%dms base=%dms perda=%d%% rr_idade=%dms".
std::string redeDe(const Session& s, std::chrono::system_clock::time_point agora = std::chrono::system_clock::now());

// redeDe of the session with the video track whose round-trip time exceeds its baseline most (the
// first met on a tie), or "sem sessao com video". Takes muSessoes.
std::string piorRede(RegistroSessoes& registro);

// JPEG frames per second over one 2-second notice period.
double fpsDoPeriodo(std::int64_t quadros);
// JPEG kilobits per second over one 2-second notice period, each division cutting toward zero.
std::int64_t kbpsDoPeriodo(std::int64_t bytes);

// What one "st" notice is made of.
struct EntradaAviso {
  int cpu = 0;                    // percent
  int mem = 0;                    // percent
  std::int64_t quadros = 0;       // growth of quadrosEnviados over the period
  std::int64_t bytes = 0;         // growth of bytesEnviados over the period
  std::int32_t nivel = 0;         // nivelAtual
  std::int32_t fpsVideo = 0;
  std::int64_t rttMs = 0;
  std::int64_t perdaPct = 0;
  std::int64_t idadeRelatorio = -1;
};

// The "st" notice: {"cpu","fps","kbps","mem","q","t","tier","vfps","vk","vperda","vrr","vrtt","w"}.
// A level outside niveisJpeg takes q and w from the nearest level.
nlohmann::json avisoSt(const EntradaAviso& e);

// What the statistics task reads besides its session. All must outlive the task.
struct FontesEstatisticas {
  EstadoTela& tela;
  const std::atomic<std::int32_t>& fpsVideo;
  FonteCpu& cpu;
  Carga& carga;  // memory load
  std::chrono::milliseconds periodo = kPeriodoEstatisticas;
};

// The statistics task of a session: from its start, every period, sends the "st" notice with the
// frames and bytes sent since the previous one (the first notice counts from the start, not from
// the process's start) and logs every fifth as a quality sample. Returns as soon as s.done is
// requested to stop, also while waiting. The session must outlive the call.
void statsLoop(Session& s, const FontesEstatisticas& f);

}  // namespace quorva
