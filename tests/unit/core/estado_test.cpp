/*
 * Tests EstadoAgente, the shared agent state guarded by a lock. It holds the password hash in
 * force, the config, and a history of the eight newest events. sobEstado reads config and history
 * in one hold of the lock, and readers of the hash never see half of a replacement. trocarSenha
 * checks the current password, applies the rules, writes config.json and only then changes memory.
 * Concurrent changes run one at a time, so only one can win.
 */
#include "core/estado.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/senha.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

TEST(EstadoAgente, HashVazioNaoConfereComNada) {
  EstadoAgente estado;
  // senhaEmVigor returns a handle to the hash, read through "*", and starts out empty.
  EXPECT_EQ(*estado.senhaEmVigor(), "");
  // An empty hash matches nothing, not even an empty password.
  EXPECT_FALSE(estado.confereSenha("", ""));
  EXPECT_FALSE(estado.confereSenha("0123456789abcdef", "qualquer-uma"));
  estado.definirSenhaEmVigor(hashPW("0123456789abcdef", "senha-de-teste"));
  EXPECT_TRUE(estado.confereSenha("0123456789abcdef", "senha-de-teste"));
  // The hash depends on the ID as well, so a trailing space or a changed last ID character both
  // fail.
  EXPECT_FALSE(estado.confereSenha("0123456789abcdef", "senha-de-teste "));
  EXPECT_FALSE(estado.confereSenha("0123456789abcdee", "senha-de-teste"));
}

TEST(EstadoAgente, HistoricoGuardaOsOitoMaisNovosPrimeiro) {
  EstadoAgente estado;
  EXPECT_TRUE(estado.historico().empty());
  // Nine events go in, so "evento 1" is dropped and the rest come back newest first.
  for (int i = 1; i <= 9; ++i) estado.adicionarHistorico("evento " + std::to_string(i));
  std::vector<std::string> esperado;
  for (int i = 9; i >= 2; --i) esperado.push_back("evento " + std::to_string(i));
  EXPECT_EQ(estado.historico(), esperado);
}

TEST(EstadoAgente, SobEstadoLeTudoNumaSoPosseDaTrava) {
  EstadoAgente estado;
  estado.definirConfig({"0123456789abcdef", "k", "PC1", ""});
  estado.adicionarHistorico("um");
  std::future<void> escritor;
  const auto [nome, id, historico] = estado.sobEstado([&](const Config& c, const std::vector<std::string>& h) {
    // A writer started while the lock is held has to wait for it.
    escritor = std::async(std::launch::async, [&] { estado.definirConfig({"fedcba9876543210", "k", "PC2", ""}); });
    EXPECT_EQ(escritor.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    return std::tuple{c.Name, c.ID, h};
  });
  escritor.get();
  EXPECT_EQ(nome, "PC1");
  EXPECT_EQ(id, "0123456789abcdef");
  EXPECT_EQ(historico, std::vector<std::string>{"um"});
  // The tuple kept the values read under the lock, while the config now holds the writer's "PC2".
  EXPECT_EQ(estado.configAtual().Name, "PC2");
}

TEST(EstadoAgente, LeitoresVeemUmHashInteiroEnquantoEleTroca) {
  EstadoAgente estado;
  // Two 64-character hashes; any value that is neither would be a mix of the two.
  const std::string a(64, 'a'), b(64, 'b');
  estado.definirSenhaEmVigor(a);
  std::atomic<bool> parar{false};
  std::atomic<long> misturas{0}, leituras{0};
  std::vector<std::jthread> leitores;
  for (int i = 0; i < 3; ++i) {
    leitores.emplace_back([&] {
      while (!parar.load()) {
        const auto h = estado.senhaEmVigor();
        if (*h != a && *h != b) misturas.fetch_add(1);
        leituras.fetch_add(1);
      }
    });
  }
  // Keep replacing until the readers have read plenty of times during the replacements.
  for (int i = 0; leituras.load() < 20000; ++i) estado.definirSenhaEmVigor(i % 2 ? a : b);
  parar = true;
  // Clearing the jthreads joins them, so misturas is final when checked.
  leitores.clear();
  EXPECT_EQ(misturas.load(), 0);
}

class TrocarSenha : public ::testing::Test {
 protected:
  void SetUp() override {
    config.PW = hashPW(config.ID, "senha-atual-1");
    ASSERT_EQ(gravarConfig(pasta.caminho(), config, protecao), Erro{});
    estado.definirConfig(config);
    estado.definirSenhaEmVigor(config.PW);
    textoAntes = teste::lerArquivo(pasta / "config.json");
  }

  // Checks that the file, the config in memory and the hash in force all still match the fixture.
  void esperarNadaMudou() {
    EXPECT_EQ(teste::lerArquivo(pasta / "config.json"), textoAntes);
    EXPECT_EQ(estado.configAtual(), config);
    EXPECT_EQ(*estado.senhaEmVigor(), config.PW);
  }

  teste::PastaTemporaria pasta;
  teste::ProtecaoFalsa protecao;
  EstadoAgente estado;
  Config config{"0123456789abcdef", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "PC1", ""};
  std::string textoAntes;
};

TEST_F(TrocarSenha, SenhaAtualErradaCustaUmSegundoENaoMexeNoArquivo) {
  const auto inicio = Relogio::now();
  // A wrong current password costs at least one second and returns a fixed message.
  const Erro e = trocarSenha(estado, pasta.caminho(), "senha-errada", "senha-nova-22", protecao);
  const auto decorrido = Relogio::now() - inicio;
  EXPECT_EQ(e, Erro(Falha{"a senha atual não confere"}));
  EXPECT_GE(decorrido, std::chrono::seconds(1));
  esperarNadaMudou();
}

TEST_F(TrocarSenha, SenhaNovaInvalidaVoltaOErroDaRegra) {
  EXPECT_EQ(trocarSenha(estado, pasta.caminho(), "senha-atual-1", "curta", protecao),
            Erro(Falha{"a senha precisa ter pelo menos 8 caracteres"}));
  // A leading space breaks a separate rule, even though the password is long enough.
  EXPECT_EQ(trocarSenha(estado, pasta.caminho(), "senha-atual-1", " senha-nova-22", protecao),
            Erro(Falha{"a senha não pode começar nem terminar com espaço"}));
  esperarNadaMudou();
}

TEST_F(TrocarSenha, SucessoGravaEDepoisTrocaAMemoria) {
  // On success the file holds the new hash with mode 0600, and only the new password matches.
  ASSERT_EQ(trocarSenha(estado, pasta.caminho(), "senha-atual-1", "senha-nova-22", protecao), Erro{});
  Config esperado = config;
  esperado.PW = hashPW(config.ID, "senha-nova-22");
  EXPECT_EQ(teste::lerArquivo(pasta / "config.json"), serializarConfig(esperado));
  EXPECT_EQ(teste::modoArquivo(pasta / "config.json"), 0600u);
  EXPECT_EQ(estado.configAtual(), esperado);
  EXPECT_EQ(*estado.senhaEmVigor(), esperado.PW);
  EXPECT_TRUE(estado.confereSenha(config.ID, "senha-nova-22"));
  EXPECT_FALSE(estado.confereSenha(config.ID, "senha-atual-1"));
}

TEST_F(TrocarSenha, FalhaDeGravacaoNaoMudaNadaNaMemoria) {
  const Erro e = trocarSenha(estado, pasta / "nao-existe", "senha-atual-1", "senha-nova-22", protecao);
  // A folder that does not exist gives a fixed message without the path, and nothing in memory
  // changes.
  EXPECT_EQ(e, Erro(Falha{"não foi possível gravar a nova senha neste computador"}));
  esperarNadaMudou();
}

TEST_F(TrocarSenha, TrocasSimultaneasRodamUmaDeCadaVez) {
  // Both know the current password; whichever runs second finds it already replaced.
  std::future<Erro> r1 = std::async(std::launch::async,
                                    [&] { return trocarSenha(estado, pasta.caminho(), "senha-atual-1", "nova-um-111", protecao); });
  std::future<Erro> r2 = std::async(std::launch::async,
                                    [&] { return trocarSenha(estado, pasta.caminho(), "senha-atual-1", "nova-dois-22", protecao); });
  const Erro e1 = r1.get(), e2 = r2.get();
  ASSERT_NE(e1.has_value(), e2.has_value()) << e1.value_or(Falha{}) << e2.value_or(Falha{});
  EXPECT_EQ(e1 ? *e1 : *e2, Falha{"a senha atual não confere"});
  // If e1 failed, the second task's password is the one in force.
  const std::string vencedora = e1 ? "nova-dois-22" : "nova-um-111";
  EXPECT_TRUE(estado.confereSenha(config.ID, vencedora));
  auto lido = loadConfig(pasta.caminho());
  ASSERT_TRUE(lido.ok()) << lido;
  // The file on disk and the state in memory agree on the winner's config and hash.
  EXPECT_EQ(*lido, estado.configAtual());
  EXPECT_EQ(lido->PW, *estado.senhaEmVigor());
}

}  // namespace
}  // namespace quorva
