/*
 * Checks Desenho, which keeps remote drawing strokes in normalized coordinates and drives an
 * overlay JanelaDesenho. A "p" request appends points to the stroke with its id, opens the window
 * if needed, repaints and pushes an idle deadline to 600 s past the request. "c" and drLimpar
 * clear, "off" closes, and drSessaoSaiu closes depending on which session left. The scheduler and
 * clock are injected, so the fixture decides when scheduled items run.
 */
#include "ui/desenho.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = Desenho::Relogio;

// Counts window calls; the desenho pointer is set after Desenho is built.
struct JanelaFalsa : JanelaDesenho {
  Desenho* desenho = nullptr;
  int aberturas = 0, repinturas = 0, fechamentos = 0;
  // Each call reads the strokes, which would deadlock if the drawing lock were held while calling out.
  void abrir() override {
    ++aberturas;
    desenho->paraCadaTraco([](auto) {});
  }
  void repintar() override {
    ++repinturas;
    desenho->paraCadaTraco([](auto) {});
  }
  void fechar() override {
    ++fechamentos;
    desenho->paraCadaTraco([](auto) {});
  }
};

// A scheduler and a clock the test drives: items run only when the test says so.
class DesenhoTeste : public ::testing::Test {
 protected:
  // When recusar_ is set, the scheduler refuses the item and returns false.
  DesenhoTeste()
      : desenho_(
            janela_,
            [this](Relogio::time_point quando, std::function<void()> f) {
              if (recusar_) return false;
              itens_.emplace(quando, std::move(f));
              return true;
            },
            [this] { return agora_; }) {
    janela_.desenho = &desenho_;
  }

  // Moves the clock to quando and runs the items due by then, in order.
  void avancarAte(Relogio::time_point quando) {
    agora_ = quando;
    // begin() is read again on each pass, so items run in time order, and one that an earlier item
    // schedules for an already-due time also runs. The entry is erased before f runs, so f can add
    // a new item without the old one running twice.
    while (!itens_.empty() && itens_.begin()->first <= agora_) {
      auto f = std::move(itens_.begin()->second);
      itens_.erase(itens_.begin());
      f();
    }
  }

  // Sends a "p" request with the given id, from session A unless another session is given.
  void pontos(std::int64_t id, std::vector<PontoNormal> pts, const void* sessao = &sessaoA_) {
    desenho_.desenhoRecebido(sessao, "p", id, pts);
  }

  // Copies each stroke out of its span so that results can be compared after the call.
  std::vector<std::vector<PontoNormal>> tracos() const {
    std::vector<std::vector<PontoNormal>> t;
    desenho_.paraCadaTraco([&](std::span<const PontoNormal> pts) { t.emplace_back(pts.begin(), pts.end()); });
    return t;
  }

  // Both are 0; only their distinct addresses tell the two sessions apart.
  static constexpr int sessaoA_ = 0, sessaoB_ = 0;  // two identities
  JanelaFalsa janela_;
  Relogio::time_point inicio_ = Relogio::time_point{} + 1000h;
  Relogio::time_point agora_ = inicio_;
  std::multimap<Relogio::time_point, std::function<void()>> itens_;
  bool recusar_ = false;
  // Declared last, so janela_, itens_, agora_ and recusar_ exist before Desenho is built.
  Desenho desenho_;
};

TEST_F(DesenhoTeste, PrimeiroTracoAbreERepinta) {
  pontos(7, {{0.25, 0.5}, {0.75, 0.5}});
  EXPECT_EQ(tracos(), (std::vector<std::vector<PontoNormal>>{{{0.25, 0.5}, {0.75, 0.5}}}));
  EXPECT_TRUE(desenho_.janelaAberta());
  EXPECT_EQ(janela_.aberturas, 1);
  EXPECT_EQ(janela_.repinturas, 1);
  ASSERT_EQ(itens_.size(), 1u);
  // The close is scheduled 600 s after the first request.
  EXPECT_EQ(itens_.begin()->first, inicio_ + 600s);
  // Same id extends the stroke; another id makes a second one; the window is not opened again.
  pontos(7, {{1, 1}});
  pontos(8, {{0, 0}});
  EXPECT_EQ(tracos(), (std::vector<std::vector<PontoNormal>>{{{0.25, 0.5}, {0.75, 0.5}, {1, 1}}, {{0, 0}}}));
  EXPECT_EQ(janela_.aberturas, 1);
  // Each accepted request repaints, three so far.
  EXPECT_EQ(janela_.repinturas, 3);
}

// A request that must be rejected: its action and how many points it carries.
struct CasoPedidoIgnorado {
  std::string acao;
  std::size_t pontos;
};

class DesenhoPedidoIgnorado : public DesenhoTeste, public ::testing::WithParamInterface<CasoPedidoIgnorado> {};

TEST_P(DesenhoPedidoIgnorado, NadaMudaNemOTemporizador) {
  pontos(1, {{0.5, 0.5}});
  const auto antes = tracos();
  agora_ += 100s;
  const std::vector<PontoNormal> pts(GetParam().pontos, PontoNormal{0.1, 0.1});
  // Sent 100 s later from B and rejected, so it neither repaints nor moves the deadline.
  desenho_.desenhoRecebido(&sessaoB_, GetParam().acao, 2, pts);
  EXPECT_EQ(tracos(), antes);
  EXPECT_EQ(janela_.repinturas, 1);
  // The deadline stayed: the overlay closes 600 s after the first request, and B never became the
  // drawing session.
  desenho_.drSessaoSaiu(&sessaoB_, false);
  EXPECT_EQ(janela_.fechamentos, 0);
  avancarAte(inicio_ + 600s);
  EXPECT_EQ(janela_.fechamentos, 1);
}

// 401 points is one more than the 400 accepted below, and an empty point list is refused. Actions
// must match exactly, so "P" and "" are not "p".
INSTANTIATE_TEST_SUITE_P(Casos, DesenhoPedidoIgnorado,
                         ::testing::Values(CasoPedidoIgnorado{"p", 401}, CasoPedidoIgnorado{"p", 0},
                                           CasoPedidoIgnorado{"x", 3}, CasoPedidoIgnorado{"P", 3},
                                           CasoPedidoIgnorado{"", 3}));

TEST_F(DesenhoTeste, QuatrocentosPontosSaoAceitos) {
  pontos(1, std::vector<PontoNormal>(400, PontoNormal{0.5, 0.5}));
  ASSERT_EQ(tracos().size(), 1u);
  EXPECT_EQ(tracos()[0].size(), 400u);
}

struct CasoLimite {
  double x, y;
  PontoNormal esperado;
};

class DesenhoLimites : public DesenhoTeste, public ::testing::WithParamInterface<CasoLimite> {};

TEST_P(DesenhoLimites, CoordenadasFicamEntreZeroEUm) {
  pontos(1, {{GetParam().x, GetParam().y}});
  EXPECT_EQ(tracos(), (std::vector<std::vector<PontoNormal>>{{GetParam().esperado}}));
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Coordinates are clamped into 0..1: NaN of either sign becomes 0, and infinities and huge values
// go to the nearest bound.
INSTANTIATE_TEST_SUITE_P(Casos, DesenhoLimites,
                         ::testing::Values(CasoLimite{1.2, -0.5, {1, 0}}, CasoLimite{0.3, 0.7, {0.3, 0.7}},
                                           CasoLimite{nan, 0.5, {0, 0.5}}, CasoLimite{0.5, -nan, {0.5, 0}},
                                           CasoLimite{inf, -inf, {1, 0}}, CasoLimite{1e308, -1e308, {1, 0}}));

TEST_F(DesenhoTeste, DuzentosTracosNoMaximoAteLimpar) {
  for (int id = 0; id < 200; ++id) pontos(id, {{0.5, 0.5}});
  // Once 200 strokes exist, new id 200 is dropped without a repaint, while an existing id keeps
  // growing. The "c" action clears but leaves the window open, and a new id is then accepted
  // again.
  pontos(200, {{0.1, 0.1}});
  EXPECT_EQ(tracos().size(), 200u);
  EXPECT_EQ(janela_.repinturas, 200);  // the dropped one asks for nothing
  pontos(0, {{0.2, 0.2}});             // an existing stroke still grows
  EXPECT_EQ(tracos()[0].size(), 2u);
  desenho_.desenhoRecebido(&sessaoA_, "c", 0, {});
  EXPECT_TRUE(tracos().empty());
  EXPECT_EQ(janela_.fechamentos, 0);  // cleared, still open
  pontos(200, {{0.1, 0.1}});
  EXPECT_EQ(tracos(), (std::vector<std::vector<PontoNormal>>{{{0.1, 0.1}}}));
}

TEST_F(DesenhoTeste, TracoGuardaNoMaximoCincoMilPontos) {
  // 13 requests of 400 give 5200 points, each x encoding its index, so the result shows that the
  // first 5000 are kept and the rest dropped.
  for (int pedido = 0; pedido < 13; ++pedido) {  // 5200 points, numbered by their x
    std::vector<PontoNormal> pts;
    for (int k = 0; k < 400; ++k) pts.push_back({(pedido * 400 + k) / 10000.0, 0});
    pontos(3, pts);
  }
  const auto t = tracos();
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(t[0].size(), 5000u);
  EXPECT_EQ(t[0].front().x, 0);
  EXPECT_EQ(t[0].back().x, 4999 / 10000.0);
  // A full stroke still counts as drawing: the idle deadline moves.
  EXPECT_EQ(janela_.repinturas, 13);
}

TEST_F(DesenhoTeste, FechaSeiscentosSegundosDepoisDoUltimoP) {
  pontos(1, {{0.5, 0.5}});
  agora_ = inicio_ + 300s;
  pontos(1, {{0.6, 0.6}});
  // The item scheduled for the first deadline fires early and waits for the second.
  avancarAte(inicio_ + 600s);
  EXPECT_EQ(janela_.fechamentos, 0);
  // The item that fired at 600 s found the deadline moved to 900 s and rescheduled itself, so
  // there is still only one item.
  ASSERT_EQ(itens_.size(), 1u);
  EXPECT_EQ(itens_.begin()->first, inicio_ + 900s);
  avancarAte(inicio_ + 900s - 1ms);
  EXPECT_EQ(janela_.fechamentos, 0);
  avancarAte(inicio_ + 900s);
  // Closing also clears the strokes and leaves no pending item.
  EXPECT_EQ(janela_.fechamentos, 1);
  EXPECT_TRUE(tracos().empty());
  EXPECT_TRUE(itens_.empty());
  // A later stroke opens a fresh overlay with only itself (after the thread left).
  desenho_.janelaSaiu();
  pontos(9, {{0.1, 0.2}});
  EXPECT_EQ(janela_.aberturas, 2);
  EXPECT_EQ(tracos(), (std::vector<std::vector<PontoNormal>>{{{0.1, 0.2}}}));
}

TEST_F(DesenhoTeste, LimparNaoReiniciaOTemporizador) {
  pontos(1, {{0.5, 0.5}});
  agora_ = inicio_ + 300s;
  // drLimpar at 300 s leaves the deadline at 600 s.
  desenho_.drLimpar();
  avancarAte(inicio_ + 600s);
  EXPECT_EQ(janela_.fechamentos, 1);
  EXPECT_TRUE(itens_.empty());
}

TEST_F(DesenhoTeste, EnxurradaDePontosDeixaUmItemSo) {
  // 10000 requests 10 ms apart keep moving the deadline, yet the queue holds a single item, and
  // the close falls exactly 600 s after the last request.
  for (int k = 0; k < 10000; ++k) {
    agora_ = inicio_ + std::chrono::milliseconds(k * 10);
    pontos(k % 50, {{0.5, 0.5}});
  }
  EXPECT_EQ(itens_.size(), 1u);
  const auto ultimo = agora_;
  avancarAte(ultimo + 600s - 1ms);
  EXPECT_EQ(janela_.fechamentos, 0);
  EXPECT_LE(itens_.size(), 1u);
  avancarAte(ultimo + 600s);
  EXPECT_EQ(janela_.fechamentos, 1);
}

TEST_F(DesenhoTeste, OffFechaEOItemPendenteNaoFechaDeNovo) {
  pontos(1, {{0.5, 0.5}});
  // "off" closes at once and clears the strokes; the item still due at 600 s then finds nothing
  // left to close.
  desenho_.desenhoRecebido(&sessaoA_, "off", 0, {});
  EXPECT_EQ(janela_.fechamentos, 1);
  EXPECT_TRUE(tracos().empty());
  avancarAte(inicio_ + 600s);
  EXPECT_EQ(janela_.fechamentos, 1);
}

TEST_F(DesenhoTeste, AgendadorCheioTentaDeNovoNoProximoP) {
  // The first request's item is refused; the next request schedules again, so the close moves to
  // 10 s + 600 s.
  recusar_ = true;
  pontos(1, {{0.5, 0.5}});
  EXPECT_TRUE(itens_.empty());
  recusar_ = false;
  agora_ = inicio_ + 10s;
  pontos(1, {{0.5, 0.5}});
  ASSERT_EQ(itens_.size(), 1u);
  avancarAte(inicio_ + 610s);
  EXPECT_EQ(janela_.fechamentos, 1);
}

// saiADesenhista picks A, the last session to draw, instead of B; ultima marks the leaving session
// as the last one; fecha is the expected outcome.
struct CasoSessaoSaiu {
  std::string nome;
  bool saiADesenhista;
  bool ultima;
  bool fecha;
};

void PrintTo(const CasoSessaoSaiu& c, std::ostream* os) { *os << c.nome; }

class DesenhoSessaoSaiu : public DesenhoTeste, public ::testing::WithParamInterface<CasoSessaoSaiu> {};

TEST_P(DesenhoSessaoSaiu, FechaConformeQuemSaiu) {
  pontos(1, {{0.5, 0.5}}, &sessaoB_);
  pontos(1, {{0.6, 0.6}}, &sessaoA_);  // the last to draw is A
  // Only B leaving while other sessions remain keeps the overlay. The last drawer leaving, or the
  // last session leaving, closes it and clears the strokes.
  desenho_.drSessaoSaiu(GetParam().saiADesenhista ? &sessaoA_ : &sessaoB_, GetParam().ultima);
  EXPECT_EQ(janela_.fechamentos, GetParam().fecha ? 1 : 0);
  EXPECT_EQ(tracos().empty(), GetParam().fecha);
}

INSTANTIATE_TEST_SUITE_P(Casos, DesenhoSessaoSaiu,
                         ::testing::Values(CasoSessaoSaiu{"outra_sessao", false, false, false},
                                           CasoSessaoSaiu{"sessao_que_desenhou", true, false, true},
                                           CasoSessaoSaiu{"ultima_sessao", false, true, true},
                                           CasoSessaoSaiu{"desenhista_e_ultima", true, true, true}),
                         [](const auto& info) { return info.param.nome; });

TEST_F(DesenhoTeste, SemSessaoDesenhistaSoAUltimaFecha) {
  // With nothing drawn there is no drawing session. A null session, or A leaving while not the
  // last, closes nothing, but the last session leaving still calls fechar.
  desenho_.drSessaoSaiu(nullptr, false);
  desenho_.drSessaoSaiu(&sessaoA_, false);
  EXPECT_EQ(janela_.fechamentos, 0);
  desenho_.drSessaoSaiu(&sessaoA_, true);
  EXPECT_EQ(janela_.fechamentos, 1);
}

}  // namespace
}  // namespace quorva
