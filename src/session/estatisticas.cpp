#include "session/estatisticas.h"

#include <algorithm>
#include <mutex>

#include "base/formato.h"
#include "base/registro.h"
#include "base/tarefas.h"
#include "session/envio.h"
#include "session/qualidade.h"

namespace quorva {
namespace {

using std::chrono::system_clock;

// Seconds from 1900 (NTP's epoch) to 1970.
constexpr std::uint64_t kSegundosNtpAte1970 = 2208988800ULL;

std::int64_t msDesde1970(system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::uint32_t ntpMeio(system_clock::time_point t) {
  const auto desde1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
  const auto segundos = std::chrono::floor<std::chrono::seconds>(desde1970);
  const auto nanos = static_cast<std::uint64_t>((desde1970 - segundos).count());
  const auto ntpSegundos = static_cast<std::uint64_t>(segundos.count()) + kSegundosNtpAte1970;
  const auto fracao = nanos * 65536 / 1000000000;
  return static_cast<std::uint32_t>(((ntpSegundos & 0xFFFF) << 16) | fracao);
}

void notarRelatorio(Session& s, const RelatorioRecepcao& r, system_clock::time_point agora) {
  const std::int64_t perda = std::int64_t{r.fracaoPerdida} * 100 / 256;
  s.perdaPct.store(perda);
  s.rrEm.store(msDesde1970(agora));
  if (r.lsr == 0) return;  // no sender report has reached the console yet

  const std::uint32_t atraso = ntpMeio(agora) - r.lsr - r.dlsr;  // modulo 2^32, in 1/65536 s
  const auto rtt = static_cast<std::int64_t>((std::uint64_t{atraso} * 1000) >> 16);
  if (rtt > kRttMaximoMs) return;
  s.rttMs.store(rtt);

  if (!s.rrLog.exchange(true)) logLinha(formatar("vídeo: atraso medido pelo navegador %d ms (perda %d%%)", rtt, perda));

  const std::int64_t base = s.rttBase.load();
  if (base != 0 && rtt >= base) {
    s.rttBase.store(base + (rtt - base) / kDivisorSubidaBase);
  } else {
    s.rttBase.store(rtt);
  }
}

std::int64_t idadeRelatorio(const Session& s, system_clock::time_point agora) {
  const std::int64_t em = s.rrEm.load();
  if (em <= 0) return -1;
  return msDesde1970(agora) - em;
}

std::string redeDe(const Session& s, system_clock::time_point agora) {
  return formatar("rtt=%dms base=%dms perda=%d%% rr_idade=%dms", s.rttMs.load(), s.rttBase.load(), s.perdaPct.load(),
                  idadeRelatorio(s, agora));
}

std::string piorRede(RegistroSessoes& registro) {
  std::lock_guard trava(registro.muSessoes);
  const Session* pior = nullptr;
  std::int64_t maiorExcesso = 0;
  for (const auto& s : registro.sessoes) {
    if (!s->hasTrack) continue;
    const std::int64_t excesso = s->rttMs.load() - s->rttBase.load();
    if (!pior || excesso > maiorExcesso) {
      pior = s.get();
      maiorExcesso = excesso;
    }
  }
  return pior ? redeDe(*pior) : std::string("sem sessao com video");
}

double fpsDoPeriodo(std::int64_t quadros) { return static_cast<double>(quadros) * 0.5; }

std::int64_t kbpsDoPeriodo(std::int64_t bytes) { return bytes * 8 / 2 / 1000; }

nlohmann::json avisoSt(const EntradaAviso& e) {
  const auto& nivel = niveisJpeg[static_cast<std::size_t>(std::clamp<std::int32_t>(e.nivel, 0, niveisJpeg.size() - 1))];
  return {
      {"t", "st"},
      {"cpu", e.cpu},
      {"mem", e.mem},
      {"fps", fpsDoPeriodo(e.quadros)},
      {"kbps", kbpsDoPeriodo(e.bytes)},
      {"tier", e.nivel},
      {"q", nivel.qualidade},
      {"w", nivel.larguraMaxima},
      {"vk", std::int64_t{e.fpsVideo} * 1800 / 15},
      {"vfps", e.fpsVideo},
      {"vrtt", e.rttMs},
      {"vperda", e.perdaPct},
      {"vrr", e.idadeRelatorio},
  };
}

void statsLoop(Session& s, const FontesEstatisticas& f) {
  const std::stop_token fim = s.done.get_token();
  std::int64_t quadrosAntes = f.tela.quadrosEnviados.load();
  std::int64_t bytesAntes = f.tela.bytesEnviados.load();
  int avisos = 0;

  while (!dormirOuParar(fim, f.periodo)) {
    const std::int64_t quadros = f.tela.quadrosEnviados.load();
    const std::int64_t bytes = f.tela.bytesEnviados.load();
    const auto memoria = f.carga.cargaMemoria();
    const EntradaAviso e{
        .cpu = f.cpu.cpuPercent(),
        .mem = memoria ? *memoria : 0,
        .quadros = quadros - quadrosAntes,
        .bytes = bytes - bytesAntes,
        .nivel = f.tela.nivelAtual.load(),
        .fpsVideo = f.fpsVideo.load(),
        .rttMs = s.rttMs.load(),
        .perdaPct = s.perdaPct.load(),
        .idadeRelatorio = idadeRelatorio(s),
    };
    send(s, avisoSt(e));

    if (++avisos % kAvisosPorAmostra == 0) {
      logQ("amostra: modo=%s fps=%.1f kbps=%d tier=%d vfps=%d cpu=%v %s", s.vmode.load() ? "video" : "jpeg",
           fpsDoPeriodo(e.quadros), kbpsDoPeriodo(e.bytes), e.nivel, e.fpsVideo, e.cpu, redeDe(s));
    }
    quadrosAntes = quadros;
    bytesAntes = bytes;
  }
}

}  // namespace quorva
