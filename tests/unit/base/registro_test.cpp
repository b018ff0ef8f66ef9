#include "base/registro.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

namespace quorva {
namespace {

// An output whose writes wait until the test lets them go.
struct SaidaRetida final : SaidaLog {
  std::promise<void>* entrou;
  std::shared_future<void> liberada;
  mutable std::string recebido;
  SaidaRetida(std::promise<void>* e, std::shared_future<void> l) : entrou(e), liberada(std::move(l)) {}
  void escrever(std::string_view linha) const noexcept override {
    entrou->set_value();
    liberada.wait();
    recebido = linha;
  }
};

struct SaidaNula final : SaidaLog {
  void escrever(std::string_view) const noexcept override {}
};

// Redirecting the log while another thread is writing a line must not pull the output (a file and
// its descriptor) from under that writer: the old output lives until the line is done.
TEST(Registro, SaidaTrocadaDuranteUmaEscritaViveAteElaTerminar) {
  std::promise<void> entrou;
  std::promise<void> liberar;
  auto retida = std::make_shared<SaidaRetida>(&entrou, liberar.get_future().share());
  const std::weak_ptr<SaidaRetida> fraca = retida;
  direcionarLog(retida);
  std::thread escritor([] { logLinha("linha em andamento"); });
  entrou.get_future().wait();
  direcionarLog(std::make_shared<SaidaNula>());
  retida.reset();
  EXPECT_FALSE(fraca.expired());
  liberar.set_value();
  escritor.join();
  EXPECT_TRUE(fraca.expired());
  direcionarLog(nullptr);
}

}  // namespace
}  // namespace quorva
