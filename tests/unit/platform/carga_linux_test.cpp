#include "platform/linux/posix/carga_linux.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

TEST(CargaLinux, LinhaCpuDoProcStat) {
  struct Caso {
    const char* linha;
    TemposCpu esperado;
  };
  const Caso casos[] = {
      // user nice system idle iowait irq softirq steal guest guest_nice
      {"cpu  802466 570 180240 189915 1461 0 1303 0 0 0", {189915 + 1461, 802466 + 570 + 180240 + 1303}},
      {"cpu 10 0 5 100 4 1 2 3 70 30", {104, 21}},  // guest time is already inside user and nice
      {"cpu 1 2 3 4", {4, 6}},                      // kernels without iowait and later fields
      {"cpu 1 2 3 4 5", {9, 6}},
  };
  for (const auto& c : casos) {
    const auto t = temposDaLinhaCpu(c.linha);
    ASSERT_TRUE(t) << c.linha << " " << t;
    EXPECT_EQ(*t, c.esperado) << c.linha;
  }
  for (const char* ruim : {"cpu0 1 2 3 4", "cpu 1 2 3", "cpu 1 2 x 4", "intr 1 2 3 4", "cpu 1 2 3 4-"}) {
    EXPECT_FALSE(temposDaLinhaCpu(ruim)) << ruim;
  }
}

TEST(CargaLinux, MemoriaEmUsoDoMeminfo) {
  EXPECT_EQ(*cargaDoMeminfo("MemTotal:       1000 kB\nMemFree:          10 kB\nMemAvailable:    250 kB\n"), 75);
  EXPECT_EQ(*cargaDoMeminfo("MemAvailable:   24096436 kB\nMemTotal:       24683500 kB\n"), 2);
  EXPECT_EQ(*cargaDoMeminfo("MemTotal: 1000 kB\nMemAvailable: 1000 kB\n"), 0);
  EXPECT_EQ(*cargaDoMeminfo("MemTotal: 1000 kB\nMemAvailable: 0 kB\n"), 100);
  EXPECT_EQ(*cargaDoMeminfo("MemTotal: 1000 kB\nMemAvailable: 1200 kB\n"), 0);
  EXPECT_EQ(*cargaDoMeminfo("MemTotal: 3 kB\nMemAvailable: 1 kB\n"), 66);
  for (const char* ruim : {"MemTotal: 1000 kB\n", "MemAvailable: 10 kB\n", "MemTotal: 0 kB\nMemAvailable: 0 kB\n",
                           "MemTotal: x kB\nMemAvailable: 1 kB\n", "MemTotalX: 10 kB\nMemAvailable: 1 kB\n"}) {
    EXPECT_EQ(cargaDoMeminfo(ruim).falha().texto, "MemTotal ou MemAvailable ausente em /proc/meminfo") << ruim;
  }
}

TEST(CargaLinux, LeOsArquivosDados) {
  teste::PastaTemporaria pasta;
  std::ofstream(pasta / "stat") << "cpu  100 0 50 800 50 0 0 0 0 0\ncpu0 100 0 50 800 50 0 0 0 0 0\nintr 5\n";
  std::ofstream(pasta / "meminfo") << "MemTotal: 2000 kB\nMemFree: 100 kB\nMemAvailable: 500 kB\n";
  CargaLinux carga(pasta / "stat", pasta / "meminfo");
  EXPECT_EQ(*carga.temposCpu(), (TemposCpu{850, 150}));
  EXPECT_EQ(*carga.cargaMemoria(), 75);

  CargaLinux semArquivos(pasta / "nada", pasta / "nada2");
  EXPECT_EQ(semArquivos.temposCpu().falha().texto, "não consegui abrir " + (pasta / "nada").string());
  EXPECT_EQ(semArquivos.cargaMemoria().falha().texto, "não consegui abrir " + (pasta / "nada2").string());
}

TEST(CargaLinux, SistemaEmUso) {
  CargaLinux carga;
  const auto t1 = carga.temposCpu();
  ASSERT_TRUE(t1) << t1;
  EXPECT_GT(t1->ocioso + t1->ocupado, 0u);
  const auto t2 = carga.temposCpu();
  ASSERT_TRUE(t2) << t2;
  EXPECT_GE(t2->ocupado, t1->ocupado);
  const auto m = carga.cargaMemoria();
  ASSERT_TRUE(m) << m;
  EXPECT_GE(*m, 0);
  EXPECT_LE(*m, 100);
}

}  // namespace
}  // namespace quorva
