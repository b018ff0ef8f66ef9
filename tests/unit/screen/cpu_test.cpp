#include "screen/cpu.h"

#include <gtest/gtest.h>

#include <future>

#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

TEST(Cpu, CargaEntreDuasLeituras) {
  struct Caso {
    TemposCpu antes;
    TemposCpu depois;
    int esperado;
  };
  const Caso casos[] = {
      {{0, 0}, {0, 0}, 0},                  // no time passed
      {{1000, 1000}, {1000, 1000}, 0},
      {{1000, 1000}, {1075, 1025}, 25},
      {{1000, 1000}, {1000, 1300}, 100},
      {{1000, 1000}, {1300, 1000}, 0},
      {{1000, 1000}, {1002, 1001}, 33},     // 100 / 3 cut toward zero
      {{1000, 1000}, {990, 1050}, 100},     // idle went backwards: no idle time
      {{1000, 1000}, {1050, 990}, 0},       // busy went backwards: no busy time
      {{0, 0}, {8000000000000, 2000000000000}, 20},
  };
  for (const auto& c : casos) EXPECT_EQ(cargaEntre(c.antes, c.depois), c.esperado) << c.antes << " " << c.depois;
}

TEST(Cpu, MedirDeltaSubstituiALeituraAnterior) {
  teste::CargaFalsa carga;
  carga.tempos = {TemposCpu{100, 100}, TemposCpu{130, 170}, Falha{"sem /proc/stat"}, TemposCpu{230, 170}};
  MedidorCpu m(carga, 1h);
  EXPECT_EQ(*m.cpuMedirDelta(), 50);
  EXPECT_EQ(*m.cpuMedirDelta(), 70);
  EXPECT_EQ(m.cpuMedirDelta().falha().texto, "sem /proc/stat");
  EXPECT_EQ(*m.cpuMedirDelta(), 0);  // measured against the last good reading
}

TEST(Cpu, PrimeiraChamadaPreparaEDevolveZero) {
  teste::CargaFalsa carga;
  carga.tempos = {TemposCpu{5000, 5000}, TemposCpu{5000, 9000}};
  auto tarefa = std::async(std::launch::async, [&] {
    MedidorCpu m(carga, 1h);
    EXPECT_EQ(m.cpuPercent(), 0);
    EXPECT_TRUE(carga.esperarLeituras(1, 0ms));  // the priming reading, taken by the first call
    EXPECT_EQ(m.cpuPercent(), 0);
  });
  // The measuring task is waiting out its hour: destruction must not.
  ASSERT_EQ(tarefa.wait_for(60s), std::future_status::ready);
  tarefa.get();
}

TEST(Cpu, TarefaGuardaCadaMedidaEIgnoraLeituraFalha) {
  teste::CargaFalsa carga;
  carga.tempos = {TemposCpu{1000, 1000}, TemposCpu{1060, 1040}, Falha{"sem /proc/stat"}};
  MedidorCpu m(carga, 1ms);
  m.cpuPercent();
  // The third reading starts after the second one's result was stored; it and all later ones fail.
  ASSERT_TRUE(carga.esperarLeituras(4, 60s));
  EXPECT_EQ(m.cpuPercent(), 40);
}

TEST(Cpu, SemUsoNaoHaTarefa) {
  teste::CargaFalsa carga;
  { MedidorCpu m(carga); }
  EXPECT_FALSE(carga.esperarLeituras(1, 0ms));
}

}  // namespace
}  // namespace quorva
