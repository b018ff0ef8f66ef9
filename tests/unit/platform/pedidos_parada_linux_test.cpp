/*
 * Tests PedidosParadaLinux with SIGTERM and SIGINT, each case running in a death-test child. The
 * first signal goes to the callback given to atender, which receives a reason such as "sinal
 * SIGTERM", and the process carries on. A second signal kills the process. After atender({})
 * replaces the callback, the first signal already kills.
 */
#include "platform/linux/posix/pedidos_parada_linux.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace quorva {
namespace {

using namespace std::chrono_literals;

struct CasoSinal {
  int sinal;
  const char* motivo;
};

// Each case runs in a child of its own: the watcher blocks the signals of the process it lives in.
class PedidosParadaLinuxTeste : public ::testing::TestWithParam<CasoSinal> {
 protected:
  // The threadsafe style runs the death-test statement in a freshly started copy of the test
  // binary, instead of a plain fork of this process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(PedidosParadaLinuxTeste, PrimeiroPedidoVaiAoPapelESegundoTerminaNaHora) {
  const CasoSinal c = GetParam();
  // The stderr line proves the first signal reached the callback. The 30-second sleep followed by
  // _Exit(0) would give exit 0, so the expected SIGKILL-style death can only come from the second
  // signal.
  EXPECT_EXIT(
      {
        PedidosParadaLinux pedidos;
        std::promise<std::string> motivo;
        pedidos.atender([&motivo](std::string_view m) { motivo.set_value(std::string(m)); });
        ::kill(::getpid(), c.sinal);
        // Handled, not fatal: the process goes on.
        std::fprintf(stderr, "pedido: %s\n", motivo.get_future().get().c_str());
        ::kill(::getpid(), c.sinal);
        std::this_thread::sleep_for(30s);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(c.sinal), std::string("pedido: ") + c.motivo);
}

TEST_P(PedidosParadaLinuxTeste, SemPapelAtendendoOPedidoTerminaNaHora) {
  const CasoSinal c = GetParam();
  // Registering an empty callback after a real one leaves nothing to answer the request, so the
  // first signal must end the process.
  EXPECT_EXIT(
      {
        PedidosParadaLinux pedidos;
        pedidos.atender([](std::string_view) {});
        pedidos.atender({});
        ::kill(::getpid(), c.sinal);
        std::this_thread::sleep_for(30s);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(c.sinal), "");
}

// Each case's motivo is the exact reason text the callback is expected to receive for that signal.
INSTANTIATE_TEST_SUITE_P(Sinais, PedidosParadaLinuxTeste,
                         ::testing::Values(CasoSinal{SIGTERM, "sinal SIGTERM"}, CasoSinal{SIGINT, "sinal SIGINT"}));

}  // namespace
}  // namespace quorva
