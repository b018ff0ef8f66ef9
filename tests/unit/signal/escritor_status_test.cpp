/*
 * Tests the status writer against a temporary folder. The fixture gives the writer an agent state
 * with a configured name and ID, plus two lambdas that read atomic session and broker counts the
 * tests can change. The tests check three things: the exact leading JSON of status.json, with an
 * updated field in seconds since the system clock's epoch; that addHistory writes at once and
 * stores the same entry in the state; and that statusLoop prepares the data folder through the
 * fake share and stops promptly when asked.
 */
#include "signal/escritor_status.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using nlohmann::json;

class EscritorStatusTeste : public ::testing::Test {
 protected:
  EscritorStatusTeste() { estado.definirConfig(Config{"0123456789abcdef", "k", "PC1", ""}); }

  json lerStatus() const { return json::parse(teste::lerArquivo(pasta / "status.json")); }

  teste::PastaTemporaria pasta;
  EstadoAgente estado;
  std::atomic<int> sessoes{0};
  std::atomic<int> brokers{2};
  // Declared after every member it reads, so the folder, the state and the counters exist before
  // the writer is built. The lambdas read the atomics at each write, so a test can change the
  // counts after construction.
  EscritorStatus escritor{estado, pasta.caminho(), [this] { return sessoes.load(); },
                          [this] { return brokers.load(); }};
};

TEST_F(EscritorStatusTeste, EscreveOEstadoEmVigor) {
  sessoes = 1;
  const auto antes = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  escritor.writeStatus();
  const std::string bruto = teste::lerArquivo(pasta / "status.json");
  const json s = json::parse(bruto);
  // rfind from position 0 can only match at the start, so this is a prefix test. Key order and
  // values up to "updated" must be exact. History is null because no entry was added, and the
  // timestamp is checked by range below.
  EXPECT_EQ(bruto.rfind("{\"name\":\"PC1\",\"id\":\"0123456789abcdef\",\"version\":\"1.8.8\",\"brokers\":2,"
                        "\"sessions\":1,\"history\":null,\"updated\":",
                        0),
            0u)
      << bruto;
  EXPECT_GE(s["updated"].get<std::int64_t>(), antes);
  EXPECT_LE(s["updated"].get<std::int64_t>(), antes + 5);
}

TEST_F(EscritorStatusTeste, HistoricoEscreveNaHora) {
  escritor.addHistory("suporte conectou");
  const json s = lerStatus();
  ASSERT_EQ(s["history"].size(), 1u);
  const std::string entrada = s["history"][0];
  // Only the ending is fixed: the writer puts something before " – message" that this test does
  // not pin down.
  EXPECT_EQ(entrada.substr(entrada.size() - std::string(" – suporte conectou").size()), " – suporte conectou");
  EXPECT_EQ(estado.historico(), std::vector<std::string>{entrada});
}

TEST_F(EscritorStatusTeste, TarefaPreparaAPastaEEscreveAteParar) {
  teste::PastaCompartilhadaFalsa compartilhada;
  const auto dados = pasta / "ProgramData" / "RadiruZizoAccess";
  EscritorStatus emDados{estado, dados, [] { return 0; }, [] { return 1; }};
  // jthread hands its own stop_token to the lambda. request_stop below sets it, and statusLoop has
  // to notice it even while waiting.
  std::jthread tarefa([&](std::stop_token parar) { emDados.statusLoop(parar, compartilhada); });
  // The first write happens at once, before the first 3-second wait.
  for (int i = 0; i < 500 && !std::filesystem::exists(dados / "status.json"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(dados / "status.json"));
  const auto t0 = std::chrono::steady_clock::now();
  tarefa.request_stop();
  tarefa.join();
  // Stopping must cut the loop's 3-second wait short: join has to return well within one second of
  // request_stop.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  // Read once the task is gone: the fake records without a lock.
  EXPECT_EQ(compartilhada.pedidas, std::vector<std::filesystem::path>{dados});
}

}  // namespace
}  // namespace quorva
