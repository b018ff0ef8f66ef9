/*
 * Tests GravadorStatus, which writes status.json into a folder, and prepararPastaDados, which
 * creates a data folder and asks a share object to open it to users. The writer tests pin four
 * things: the exact bytes from jsonStatus; mode 0644 whatever the umask; an error without damage
 * when the rename fails; and that symlinks at the final or old temporary name are replaced, not
 * followed. A further test checks that readers racing two writers only ever see a whole file. The
 * folder tests check that ancestors are created at 0755, and that the share request is made on
 * every call except when creation fails.
 */
#include "signal/gravador_status.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

// Fixes the ID, the broker count and Updated, so jsonStatus gives the same bytes for the same name
// and session count.
Status status(std::string nome, std::int64_t sessoes) {
  Status s;
  s.Name = std::move(nome);
  s.ID = "0123456789abcdef";
  s.Brokers = 2;
  s.Sessions = sessoes;
  s.Updated = 1765000000;
  return s;
}

TEST(GravadorStatus, GravaOJsonExatoComModo0644SemSobrarTemporario) {
  PastaTemporaria pasta;
  // With umask 077 a plain create would end at 0600, so reading 0644 shows the writer sets the
  // file mode itself.
  teste::UmaskTemporaria umask(077);
  GravadorStatus gravador(pasta.caminho());
  const auto s = status("PC1", 1);
  ASSERT_EQ(gravador.gravar(s), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "status.json"), jsonStatus(s));
  EXPECT_EQ(teste::modoArquivo(pasta / "status.json"), 0644u);
  EXPECT_EQ(gravador.arquivo(), pasta / "status.json");

  // Whatever else sits in the folder (here a leftover under the old temporary name) is neither used
  // nor in the way, and no temporary file of ours is left behind.
  teste::escreverArquivo(pasta / "status.json.tmp", "restos de uma gravação interrompida, bem mais longos que o json");
  const auto s2 = status("PC1", 0);
  ASSERT_EQ(gravador.gravar(s2), Erro{});
  EXPECT_EQ(teste::lerArquivo(pasta / "status.json"), jsonStatus(s2));
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta.caminho())) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  // The leftover under the old temporary name is still present and nothing else appears. So the
  // writer's own temporary file goes by another name and is gone once the write completes.
  EXPECT_EQ(nomes, (std::vector<std::string>{"status.json", "status.json.tmp"}));
}

TEST(GravadorStatus, FalhaNaRenomeacaoEhRelatadaSemEstragarNada) {
  PastaTemporaria pasta;
  GravadorStatus gravador(pasta.caminho());
  // A non-empty directory named status.json makes the final rename fail. The error must be
  // returned, and the file inside must survive.
  fs::create_directory(pasta / "status.json");
  teste::escreverArquivo(pasta / "status.json" / "dentro", "x");
  const auto erro = gravador.gravar(status("PC1", 0));
  ASSERT_TRUE(erro.has_value());
  EXPECT_EQ(teste::lerArquivo(pasta / "status.json" / "dentro"), "x");
}

TEST(GravadorStatus, LinksPlantadosPorUsuariosNaoDesviamAGravacao) {
  // One pass plants the link at the old temporary name, the other at the final name. Each pass
  // uses a fresh folder and target.
  for (const char* nome : {"status.json.tmp", "status.json"}) {
    PastaTemporaria pasta;
    teste::escreverArquivo(pasta / "alvo", "intacto");
    fs::create_symlink(pasta / "alvo", pasta / nome);

    GravadorStatus gravador(pasta.caminho());
    const auto s = status("PC1", 1);
    ASSERT_EQ(gravador.gravar(s), Erro{}) << nome;
    EXPECT_EQ(teste::lerArquivo(pasta / "alvo"), "intacto") << nome;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pasta / "status.json"))) << nome;
    EXPECT_EQ(teste::lerArquivo(pasta / "status.json"), jsonStatus(s)) << nome;
  }
}

TEST(GravadorStatus, LeitoresNuncaVeemArquivoPelaMetade) {
  PastaTemporaria pasta;
  GravadorStatus gravador(pasta.caminho());
  // Contents of very different lengths make a partial file easy to recognise.
  const std::vector<Status> versoes = {status("curto", 0), status(std::string(30000, 'L'), 3)};
  std::vector<std::string> validos;
  for (const auto& v : versoes) validos.push_back(jsonStatus(v));
  ASSERT_EQ(gravador.gravar(versoes[0]), Erro{});

  std::atomic<bool> fim{false};
  std::atomic<int> leituras{0};
  std::vector<std::string> erradas;
  std::jthread leitor([&] {
    while (!fim.load()) {
      const auto visto = teste::lerArquivo(pasta / "status.json");
      // Any read that is neither complete version counts as partial. Only its first 80 bytes are
      // kept for the failure message.
      if (visto != validos[0] && visto != validos[1]) erradas.push_back(visto.substr(0, 80));
      leituras.fetch_add(1);
    }
  });
  {
    // This scope ends by joining both writers, since jthread joins on destruction, before fim is
    // set. The reader therefore runs through the whole write phase.
    std::vector<std::jthread> escritores;
    for (int e = 0; e < 2; ++e) {
      escritores.emplace_back([&, e] {
        // The writers start on opposite versions via (i + e) % 2, so the file keeps flipping
        // between the short and the 30000-byte content while the two writers also race each other.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(gravador.gravar(versoes[(i + e) % 2]), Erro{});
      });
    }
  }
  fim = true;
  leitor.join();
  // gtest builds the streamed message only when the check fails, so front() is called only when
  // erradas has an entry.
  EXPECT_TRUE(erradas.empty()) << erradas.size() << " leituras parciais, a primeira: " << erradas.front();
  EXPECT_GT(leituras.load(), 0);
}

// Records what the status writer asked of the platform.
TEST(PrepararPastaDados, CriaAncestraisEm0755EAbreAPastaAosUsuarios) {
  PastaTemporaria pasta;
  // Pins the umask so the expected 0755 does not depend on the environment running the tests.
  teste::UmaskTemporaria umask(022);
  const auto dados = pasta / "ProgramData" / "sub" / "RadiruZizoAccess";
  teste::PastaCompartilhadaFalsa compartilhada;
  ASSERT_EQ(prepararPastaDados(dados, compartilhada), Erro{});
  for (const auto& p : {pasta / "ProgramData", pasta / "ProgramData" / "sub", dados}) {
    EXPECT_TRUE(fs::is_directory(p)) << p;
    EXPECT_EQ(teste::modoArquivo(p), 0755u) << p;
  }
  // Only the final folder is handed to the share, not the ancestors created on the way.
  EXPECT_EQ(compartilhada.pedidas, std::vector<fs::path>{dados});

  // Again on the existing folder: nothing to create, the folder is opened again.
  compartilhada.resposta = falhou("icacls saiu com 5");
  // Nothing is created on the second call, yet the share is asked again, and its failure is
  // returned unchanged.
  EXPECT_EQ(prepararPastaDados(dados, compartilhada), falhou("icacls saiu com 5"));
  EXPECT_EQ(compartilhada.pedidas.size(), 2u);
}

TEST(PrepararPastaDados, AncestralQueEhArquivoFalhaSemAbrirNada) {
  PastaTemporaria pasta;
  teste::escreverArquivo(pasta / "ProgramData", "arquivo");
  teste::PastaCompartilhadaFalsa compartilhada;
  const auto erro = prepararPastaDados(pasta / "ProgramData" / "RadiruZizoAccess", compartilhada);
  ASSERT_TRUE(erro.has_value());
  // Creation stops at the file in the way and returns an error before any share request.
  EXPECT_TRUE(compartilhada.pedidas.empty());
}

}  // namespace
}  // namespace quorva
