#include "screen/controle_taxa.h"

#include <algorithm>

#include "base/formato.h"
#include "base/registro.h"
#include "base/tarefas.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kIdadeMaximaRelatorioMs = 5000;
constexpr std::int64_t kPerdaCongestao = 10;      // percent; above it the link is congested
constexpr std::int64_t kAumentoRttCongestao = 120;  // ms over the baseline, together with...
constexpr std::int64_t kRttCongestao = 200;         // ...a round-trip time above this

constexpr std::int32_t kTaxaMaxima = 15;
constexpr std::int32_t kTaxaMinimaRede = 2;
constexpr std::int32_t kTaxaMinimaCarga = 5;  // the processor alone never pushes below this
constexpr std::int32_t kTaxaMinimaParaCarga = 6;
constexpr std::int32_t kPassoSubida = 2;
constexpr int kCargaAlta = 92;  // percent; above it a second counts as high load
constexpr int kSegundosCargaAlta = 3;
constexpr auto kIntervaloRede = 1500ms;
constexpr auto kIntervaloCarga = 2s;
constexpr auto kIntervaloSubida = 2s;
constexpr auto kLivreParaSubir = 3s;

constexpr std::string_view kMotivoRede = "internet congestionada";
constexpr std::string_view kMotivoCarga = "processador do cliente acima de 92%";
constexpr std::string_view kMotivoLivre = "conexão livre";

bool sessaoCongestionada(const AmostraEnlace& s) {
  return s.perdaPct > kPerdaCongestao || (s.rttMs - s.rttBase > kAumentoRttCongestao && s.rttMs > kRttCongestao);
}

}  // namespace

Congestao congestionada(std::span<const AmostraEnlace> sessoes, std::int64_t agoraMs) {
  Congestao c;
  for (const auto& s : sessoes) {
    // rrEm 0 is "no report yet", whatever the clock says.
    if (!s.hasTrack || s.rrEm <= 0 || agoraMs - s.rrEm > kIdadeMaximaRelatorioMs) continue;
    c.fresca = true;
    if (sessaoCongestionada(s)) c.congestionada = true;
  }
  return c;
}

std::optional<MudancaTaxa> ControleTaxa::passo(std::chrono::steady_clock::time_point agora, bool videoAtivo,
                                               Congestao c, int cpu, std::atomic<std::int32_t>& fps) {
  if (!videoAtivo) {
    fps.store(kTaxaMaxima);
    return std::nullopt;
  }
  cargaAlta_ = cpu > kCargaAlta ? cargaAlta_ + 1 : 0;
  const std::int32_t r = fps.load();
  // Never changed yet: nothing holds the change back.
  const auto passouDesdeMudanca = [&](std::chrono::steady_clock::duration d) {
    return !ultimaMudanca_ || agora - *ultimaMudanca_ >= d;
  };

  std::int32_t n = r;
  std::string_view motivo;
  if (c.fresca && c.congestionada) {
    livreDesde_.reset();
    if (passouDesdeMudanca(kIntervaloRede)) n = std::max(2 * r / 3, kTaxaMinimaRede);
    motivo = kMotivoRede;
  } else if (cargaAlta_ >= kSegundosCargaAlta && r >= kTaxaMinimaParaCarga) {
    if (passouDesdeMudanca(kIntervaloCarga)) n = std::max(2 * r / 3, kTaxaMinimaCarga);
    motivo = kMotivoCarga;
  } else {
    if (!livreDesde_) livreDesde_ = agora;
    if (r < kTaxaMaxima && cargaAlta_ == 0 && agora - *livreDesde_ >= kLivreParaSubir &&
        passouDesdeMudanca(kIntervaloSubida))
      n = std::min(r + kPassoSubida, kTaxaMaxima);
    motivo = kMotivoLivre;
  }

  if (n == r) return std::nullopt;
  fps.store(n);
  ultimaMudanca_ = agora;
  return MudancaTaxa{r, n, motivo};
}

void controleTaxa(std::stop_token parar, const FontesControleTaxa& f) {
  using Relogio = std::chrono::steady_clock;
  ControleTaxa estado;
  // Ticks keep to a fixed schedule, so the time a step takes does not add up; ticks missed while a
  // step ran long are dropped.
  auto proximo = Relogio::now() + f.periodo;
  for (;;) {
    const auto falta = proximo - Relogio::now();
    if (falta > Relogio::duration::zero() &&
        dormirOuParar(parar, std::chrono::ceil<std::chrono::milliseconds>(falta)))
      return;
    if (parar.stop_requested()) return;
    const auto agora = Relogio::now();
    proximo += f.periodo;
    if (proximo <= agora) proximo = agora + f.periodo;

    const bool ativo = f.videoActive();
    Congestao c;
    int cpu = 0;
    if (ativo) {
      c = f.congestionada();
      cpu = f.cpu.cpuPercent();
    }
    const auto m = estado.passo(agora, ativo, c, cpu, f.fpsVideo);
    if (!m) continue;
    logar(formatar("vídeo: %d -> %d quadros/s (%s)", m->de, m->para, m->motivo));
    f.logQualidade(formatar("quadros/s %d -> %d (%s) | %s cpu=%v", m->de, m->para, m->motivo, f.piorRede(),
                            f.cpu.cpuPercent()));
  }
}

}  // namespace quorva
