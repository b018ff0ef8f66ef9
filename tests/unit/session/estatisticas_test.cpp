/*
 * Tests the session statistics code. It covers turning RTCP receiver reports into loss, round-trip
 * time and a slowly rising baseline, and formatting network summaries. It also covers choosing the
 * worst network among sessions with video, building the "st" notice JSON, and running statsLoop.
 * comAtraso works backward from a wanted delay to the LSR field, so the computed delay is exact at
 * a chosen instant. Cenario wires a session to a recording control channel and to fixed CPU,
 * memory and screen counters. Its aoEnviarTexto hook changes counters or stops the session between
 * sends, which is how the loop tests step through one notice at a time.
 */
#include "session/estatisticas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session/qualidade.h"
#include "support/rtc/canal_gravador.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;
using teste::CanalGravador;

// Builds a system_clock instant from Unix seconds plus nanoseconds, cast to the clock's own
// resolution.
system_clock::time_point instante(std::int64_t segundos, std::int64_t nanos = 0) {
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(segundos) + std::chrono::nanoseconds(nanos)));
}

// Milliseconds since the Unix epoch, the unit that rrEm stores.
std::int64_t ms(system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Unix 1700000000.25: NTP seconds 3908988800, low 16 bits 28544 (0x6F80), fraction 0x4000.
const system_clock::time_point kAgora = instante(1700000000, 250000000);
constexpr std::uint32_t kNtpAgora = 0x6F804000;
// Unix 1700036992: NTP seconds a multiple of 65536, so the middle bits are all zero.
const system_clock::time_point kAgoraZero = instante(1700036992);

// A report whose LSR and DLSR put the computed delay at atraso (units of 1/65536 s) at agora.
RelatorioRecepcao comAtraso(system_clock::time_point agora, std::uint32_t atraso, std::uint32_t dlsr = 3 * 65536,
                            std::uint8_t fracao = 0) {
  RelatorioRecepcao r;
  r.ssrc = 0x1234;
  r.fracaoPerdida = fracao;
  r.dlsr = dlsr;
  // Unsigned arithmetic, so the code's middle bits − LSR − DLSR gives back atraso even when the
  // subtraction wraps past zero.
  r.lsr = ntpMeio(agora) - atraso - dlsr;
  return r;
}

// The smallest delay whose round-trip time is rttMs.
std::uint32_t atrasoPara(std::int64_t rttMs) { return static_cast<std::uint32_t>((rttMs * 65536 + 999) / 1000); }

// Each session points at the registry it is tested with, so piorRede and the first-rtt log can see
// it.
std::shared_ptr<Session> novaSessao(RegistroSessoes& registro) {
  auto s = std::make_shared<Session>();
  s->registro = &registro;
  return s;
}

TEST(Estatisticas, NtpMeioTomaOsSegundosBaixosEAFracaoAlta) {
  struct Caso {
    system_clock::time_point t;
    std::uint32_t esperado;
  };
  // Middle bits are the low 16 bits of NTP seconds followed by the top 16 bits of the fraction,
  // truncated.
  const Caso casos[] = {
      {instante(0), 0x7E800000},  // 1970 is NTP second 2208988800 = 0x83AA7E80
      {instante(0, 500000000), 0x7E808000},
      {instante(0, 1), 0x7E800000},          // 1 ns is less than 1/65536 s
      {instante(0, 999999999), 0x7E80FFFF},  // cut toward zero, never 65536
      {kAgora, kNtpAgora},
      {kAgoraZero, 0},
  };
  for (const auto& c : casos) EXPECT_EQ(ntpMeio(c.t), c.esperado) << ms(c.t);
}

// Loss percent is fraction × 100 / 256, truncated. For example 255 gives 99.6 and then 99, 3 gives
// 1.17 and then 1, and 2 gives 0.78 and then 0.
TEST(Estatisticas, PerdaEmPorcentoCortada) {
  const std::pair<int, int> casos[] = {{255, 99}, {0, 0}, {128, 50}, {3, 1}, {2, 0}};
  RegistroSessoes registro;
  for (const auto& [fracao, pct] : casos) {
    auto s = novaSessao(registro);
    RelatorioRecepcao r;
    r.fracaoPerdida = static_cast<std::uint8_t>(fracao);
    notarRelatorio(*s, r, kAgora);
    EXPECT_EQ(s->perdaPct.load(), pct) << fracao;
  }
}

// A report with LSR zero updates loss (64 / 256 = 25%) and the report time, but keeps the earlier
// rtt and baseline.
TEST(Estatisticas, SemLsrSoPerdaEHoraDoRelatorio) {
  RegistroSessoes registro;
  auto s = novaSessao(registro);
  notarRelatorio(*s, comAtraso(kAgora, atrasoPara(100)), kAgora);
  ASSERT_EQ(s->rttMs.load(), 100);

  RelatorioRecepcao semLsr;
  semLsr.fracaoPerdida = 64;
  semLsr.dlsr = 5 * 65536;
  const auto depois = kAgora + 1500ms;
  notarRelatorio(*s, semLsr, depois);
  EXPECT_EQ(s->perdaPct.load(), 25);
  EXPECT_EQ(s->rrEm.load(), ms(depois));
  EXPECT_EQ(s->rttMs.load(), 100);
  EXPECT_EQ(s->rttBase.load(), 100);
}

TEST(Estatisticas, RttAcimaDeDezSegundosDescartado) {
  struct Caso {
    system_clock::time_point agora;
    std::uint32_t atraso;
    std::int64_t rttEsperado;  // 0: discarded
  };
  const Caso casos[] = {
      {kAgora, 655360, 10000},      // 655360 × 1000 / 65536 = 10000 exactly
      {kAgora, 655426, 0},          // 10001.007 ms
      {kAgora, 655425, 10000},      // 10000.99 ms cuts to 10000
      {kAgoraZero, 655360, 10000},  // LSR + DLSR above the current middle bits: the subtraction wraps
      {kAgoraZero, 655426, 0},
      {kAgora, 0xFFFFFFFF, 0},      // an LSR from the future is a huge delay
  };
  // rrLog turns true only when an rtt is accepted, never for a discarded one.
  RegistroSessoes registro;
  for (const auto& c : casos) {
    auto s = novaSessao(registro);
    notarRelatorio(*s, comAtraso(c.agora, c.atraso), c.agora);
    EXPECT_EQ(s->rttMs.load(), c.rttEsperado) << c.atraso;
    EXPECT_EQ(s->rttBase.load(), c.rttEsperado) << c.atraso;
    EXPECT_EQ(s->rrEm.load(), ms(c.agora));
    EXPECT_EQ(s->rrLog.load(), c.rttEsperado != 0);
  }
}

// The baseline drops to a lower rtt at once. It rises by only 1 ms on each of these reports, which
// are one second apart, so 300 ms moves it from 80 to 81 and then to 82.
TEST(Estatisticas, BaseSegueQuedasNaHoraESubidasDevagar) {
  RegistroSessoes registro;
  auto s = novaSessao(registro);
  const std::pair<std::int64_t, std::int64_t> sequencia[] = {{100, 100}, {80, 80}, {300, 81}, {300, 82}, {50, 50}};
  auto agora = kAgora;
  for (const auto& [rtt, base] : sequencia) {
    agora += 1s;
    notarRelatorio(*s, comAtraso(agora, atrasoPara(rtt)), agora);
    EXPECT_EQ(s->rttMs.load(), rtt);
    EXPECT_EQ(s->rttBase.load(), base) << "rtt " << rtt;
  }
}

// The 20000 ms rtt is discarded, so 137 ms is the first logged. 90 ms is not logged. The second
// session logs its own first rtt. Loss 3 / 256 shows as 1%.
TEST(Estatisticas, PrimeiroRttRegistradoUmaVez) {
  teste::CapturaLog log;
  RegistroSessoes registro;
  auto s = novaSessao(registro);
  notarRelatorio(*s, comAtraso(kAgora, atrasoPara(20000), 0, 3), kAgora);  // discarded: not the first rtt
  notarRelatorio(*s, comAtraso(kAgora, atrasoPara(137), 65536, 3), kAgora);
  notarRelatorio(*s, comAtraso(kAgora, atrasoPara(90), 65536, 30), kAgora);
  auto outra = novaSessao(registro);
  notarRelatorio(*outra, comAtraso(kAgora, atrasoPara(45), 0, 0), kAgora);

  std::vector<std::string> atrasos;
  for (const auto& t : log.textos()) {
    if (t.starts_with("vídeo: atraso medido")) atrasos.push_back(t);
  }
  EXPECT_EQ(atrasos, (std::vector<std::string>{"vídeo: atraso medido pelo navegador 137 ms (perda 1%)",
                                               "vídeo: atraso medido pelo navegador 45 ms (perda 0%)"}));
}

// Age is −1 when no report has arrived or rrEm is negative. Loss 13 / 256 shows as 5%.
TEST(Estatisticas, IdadeDoRelatorioERede) {
  RegistroSessoes registro;
  auto s = novaSessao(registro);
  EXPECT_EQ(idadeRelatorio(*s, kAgora), -1);
  EXPECT_EQ(redeDe(*s, kAgora), "rtt=0ms base=0ms perda=0% rr_idade=-1ms");
  s->rrEm.store(-5);
  EXPECT_EQ(idadeRelatorio(*s, kAgora), -1);

  notarRelatorio(*s, comAtraso(kAgora, atrasoPara(120), 65536, 13), kAgora);
  s->rttBase.store(100);
  EXPECT_EQ(idadeRelatorio(*s, kAgora + 1500ms), 1500);
  EXPECT_EQ(redeDe(*s, kAgora + 1500ms), "rtt=120ms base=100ms perda=5% rr_idade=1500ms");
}

// Only sessions with hasTrack count, and the worst is the one with the largest rtt over base.
// lenta has 400 − 150 = 250, which beats calma's 900 − 800 = 100.
TEST(Estatisticas, PiorRedeEntreSessoesComVideo) {
  RegistroSessoes registro;
  EXPECT_EQ(piorRede(registro), "sem sessao com video");

  auto semVideo = novaSessao(registro);
  semVideo->rttMs.store(5000);
  registro.sessoes.insert(semVideo);
  EXPECT_EQ(piorRede(registro), "sem sessao com video");

  // A session with the track is picked whatever its figures.
  auto calma = novaSessao(registro);
  calma->hasTrack = true;
  registro.sessoes.insert(calma);
  EXPECT_EQ(piorRede(registro), "rtt=0ms base=0ms perda=0% rr_idade=-1ms");

  auto lenta = novaSessao(registro);
  lenta->hasTrack = true;
  lenta->rttMs.store(400);
  lenta->rttBase.store(150);
  lenta->perdaPct.store(7);
  registro.sessoes.insert(lenta);
  calma->rttMs.store(900);
  calma->rttBase.store(800);
  EXPECT_EQ(piorRede(registro), "rtt=400ms base=150ms perda=7% rr_idade=-1ms");

  // Equal excess: the first met in the registry wins.
  calma->rttMs.store(1050);
  // The registry's iteration order decides ties, so the test looks up which session comes first
  // instead of assuming it.
  const auto& primeira = **std::find_if(registro.sessoes.begin(), registro.sessoes.end(),
                                        [](const auto& s) { return s->hasTrack; });
  EXPECT_EQ(piorRede(registro), redeDe(primeira));
  EXPECT_NE(redeDe(*calma), redeDe(*lenta));
}

// 7 frames give 3.5 fps and 50000 bytes give 200 kbps, which is bytes × 8 / 2 / 1000. vk is 120 ×
// fpsVideo, and tier 2 maps to q 65 and w 1600.
TEST(Estatisticas, AvisoSt) {
  const EntradaAviso e{.cpu = 37, .mem = 61, .quadros = 7, .bytes = 50000, .nivel = 2, .fpsVideo = 10,
                       .rttMs = 120, .perdaPct = 5, .idadeRelatorio = -1};
  const auto j = avisoSt(e);
  EXPECT_EQ(j.dump(),
            R"({"cpu":37,"fps":3.5,"kbps":200,"mem":61,"q":65,"t":"st","tier":2,"vfps":10,"vk":1200,"vperda":5,)"
            R"("vrr":-1,"vrtt":120,"w":1600})");
}

TEST(Estatisticas, AvisoStCampoACampo) {
  struct Caso {
    EntradaAviso e;
    const char* chave;
    nlohmann::json esperado;
  };
  // Fields not named in a case take their defaults. Each case checks one key, so the table shows
  // each mapping on its own.
  const Caso casos[] = {
      {{.fpsVideo = 10}, "vk", 1200},
      {{.fpsVideo = 2}, "vk", 240},
      {{.fpsVideo = 1}, "vk", 120},
      {{.fpsVideo = 15}, "vk", 1800},
      {{.quadros = 0}, "fps", 0.0},
      {{.quadros = 5}, "fps", 2.5},
      {{.bytes = 2999}, "kbps", 11},  // 23992 / 2 = 11996, / 1000 = 11
      {{.bytes = 249}, "kbps", 0},
      {{.bytes = 250}, "kbps", 1},
      {{.nivel = 0}, "q", 40},
      {{.nivel = 0}, "w", 960},
      {{.nivel = 1}, "q", 55},
      {{.nivel = 1}, "w", 1280},
      {{.nivel = 3}, "q", 75},
      {{.nivel = 3}, "w", 1920},
      {{.nivel = -1}, "w", 960},  // out of the table: the nearest level, the tier as it is
      {{.nivel = -1}, "tier", -1},
      {{.nivel = 9}, "q", 75},
      {{.idadeRelatorio = 1500}, "vrr", 1500},
  };
  for (const auto& c : casos) EXPECT_EQ(avisoSt(c.e).at(c.chave), c.esperado) << c.chave;
  // fps stays a JSON float even when the value is whole.
  EXPECT_TRUE(avisoSt({.quadros = 4}).at("fps").is_number_float());
}

// A CPU source that returns whatever valor holds, so notices carry a known cpu figure.
struct CpuFixa : FonteCpu {
  int valor = 0;
  int cpuPercent() override { return valor; }
};

// A session with a recording control channel and what its statistics task reads.
struct Cenario {
  RegistroSessoes registro;
  std::shared_ptr<Session> s = novaSessao(registro);
  std::shared_ptr<CanalGravador> canal = std::make_shared<CanalGravador>();
  EstadoTela tela;
  std::atomic<std::int32_t> fpsVideo{10};
  CpuFixa cpu;
  teste::CargaFalsa carga;
  // A 1 ms period keeps statsLoop from stalling between notices in the tests.
  FontesEstatisticas fontes{tela, fpsVideo, cpu, carga, 1ms};

  Cenario() {
    s->ctl = canal;
    cpu.valor = 37;
    carga.memoria = 61;
    tela.nivelAtual = 2;
  }
  // Parses every text the channel recorded, in send order.
  std::vector<nlohmann::json> avisos() const {
    std::vector<nlohmann::json> v;
    for (const auto& t : canal->textos()) v.push_back(nlohmann::json::parse(t));
    return v;
  }
};

// Counters are taken as the base when the task starts, so the first notice shows zero rates
// despite the large totals. The hook then adds 7 frames and 50000 bytes, so the second notice
// shows 3.5 fps and 200 kbps.
TEST(Estatisticas, PrimeiroAvisoContaSoDesdeOInicioDaTarefa) {
  Cenario c;
  // Another session has been streaming for a long time.
  c.tela.quadrosEnviados = 1000000;
  c.tela.bytesEnviados = 40000000000;
  // n is the count of texts sent so far, including the current one.
  c.canal->aoEnviarTexto = [&](std::size_t n) {
    if (n == 1) {
      c.tela.quadrosEnviados += 7;
      c.tela.bytesEnviados += 50000;
    } else {
      c.s->done.request_stop();
    }
  };
  statsLoop(*c.s, c.fontes);

  const auto avisos = c.avisos();
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].dump(),
            R"({"cpu":37,"fps":0.0,"kbps":0,"mem":61,"q":65,"t":"st","tier":2,"vfps":10,"vk":1200,"vperda":0,)"
            R"("vrr":-1,"vrtt":0,"w":1600})");
  EXPECT_EQ(avisos[1].at("fps"), 3.5);
  EXPECT_EQ(avisos[1].at("kbps"), 200);
}

TEST(Estatisticas, AvisoLevaAsFigurasDaSessaoEMemoriaDesconhecidaComoZero) {
  Cenario c;
  // Memory that cannot be read is sent as 0, and vk is 4 × 120 = 480.
  c.carga.memoria = Falha{"sem /proc/meminfo"};
  c.s->rttMs = 250;
  c.s->perdaPct = 12;
  c.s->rrEm = ms(system_clock::now());
  c.fpsVideo = 4;
  c.canal->aoEnviarTexto = [&](std::size_t) { c.s->done.request_stop(); };
  statsLoop(*c.s, c.fontes);

  const auto avisos = c.avisos();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].at("mem"), 0);
  EXPECT_EQ(avisos[0].at("vrtt"), 250);
  EXPECT_EQ(avisos[0].at("vperda"), 12);
  // rrEm was set to the present moment, so the report age is non-negative, not the −1 sent when
  // there is no report.
  EXPECT_GE(avisos[0].at("vrr").get<std::int64_t>(), 0);
  EXPECT_EQ(avisos[0].at("vfps"), 4);
  EXPECT_EQ(avisos[0].at("vk"), 480);
}

// Stopping the session ends the loop at once even with a one-hour period, and no notice is sent.
TEST(Estatisticas, TarefaTerminaLogoQueASessaoAcaba) {
  Cenario c;
  c.fontes.periodo = std::chrono::hours(1);
  auto tarefa = std::async(std::launch::async, [&] { statsLoop(*c.s, c.fontes); });
  c.s->done.request_stop();
  ASSERT_EQ(tarefa.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(c.canal->textos().empty());

  // A session that has already ended sends nothing at all.
  Cenario acabada;
  acabada.s->done.request_stop();
  acabada.fontes.periodo = 0ms;
  statsLoop(*acabada.s, acabada.fontes);
  EXPECT_TRUE(acabada.canal->textos().empty());
}

// Keeps each line from "amostra: " onward, so whatever prefix precedes it is ignored.
std::vector<std::string> linhasAmostra(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) {
    const auto p = l.find("amostra: ");
    if (p != std::string::npos) v.push_back(l.substr(p));
  }
  return v;
}

// Eleven notices yield two sample lines, which fits a line on every fifth notice. Each step adds 3
// frames and 2500 bytes, giving 1.5 fps and 10 kbps, and the mode follows vmode.
TEST(Estatisticas, QuintoAvisoVaiAoLogDeQualidade) {
  for (const bool video : {true, false}) {
    teste::PastaTemporaria pasta;
    // Sets the folder where qualidade.log is written, fresh for each pass.
    definirPastaQualidade(pasta.caminho());
    Cenario c;
    c.s->vmode = video;
    c.s->rttMs = 120;
    c.s->rttBase = 100;
    c.s->perdaPct = 5;
    c.canal->aoEnviarTexto = [&](std::size_t n) {
      c.tela.quadrosEnviados += 3;
      c.tela.bytesEnviados += 2500;
      if (n == 11) c.s->done.request_stop();
    };
    statsLoop(*c.s, c.fontes);

    EXPECT_EQ(c.canal->textos().size(), 11u);
    const std::string modo = video ? "video" : "jpeg";
    const std::string linha = "amostra: modo=" + modo +
                              " fps=1.5 kbps=10 tier=2 vfps=10 cpu=37 rtt=120ms base=100ms perda=5% rr_idade=-1ms";
    EXPECT_EQ(linhasAmostra(pasta / "qualidade.log"), (std::vector<std::string>{linha, linha}));
  }
}

}  // namespace
}  // namespace quorva
