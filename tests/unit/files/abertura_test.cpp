/*
 * Tests the path rules and the open helpers against the real Linux disk. The cases are a link
 * inside an allowed folder that leads to a protected file or out of the allowed folders, a folder
 * swapped for a link after its path was judged, writes that must create missing levels, read-only
 * mode and the built-in protected paths. Every refusal must carry the fixed text with its reason
 * in parentheses and be recognised by ehRecusa. The fixture writes the folders and a policy.json
 * before each test, and politica rewrites that file and reloads the rules.
 */
#include "files/abertura.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "files/recusa.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;

// The fixed start of every refusal text; esperarRecusa appends the reason, so read-only gives
// kRecusa + " (somente leitura)".
const std::string kRecusa = "caminho bloqueado pela política deste computador";

// A program folder with its config.json, an allowed folder and one outside it, on the real disk.
class AberturaTeste : public testing::Test {
 protected:
  AberturaTeste() {
    fs::create_directories(raiz / "prog");
    fs::create_directories(raiz / "permitida" / "sub");
    fs::create_directories(raiz / "fora");
    teste::escreverArquivo(raiz / "prog" / "config.json", "{}");
    teste::escreverArquivo(raiz / "permitida" / "sub" / "a.txt", "dentro");
    teste::escreverArquivo(raiz / "fora" / "a.txt", "fora");
    // At first only raiz/permitida is allowed; prog holds the program's config.json and fora lies
    // outside every allowed folder.
    politica("{\"permitir\":[\"" + (raiz / "permitida").string() + "\"]}");
  }

  void politica(const std::string& json) {
    teste::escreverArquivo(raiz / "prog" / "policy.json", json);
    // The file is left readable and writable by its owner only, then recarregarPolitica reads it
    // again; tests call this to change the rules mid-test.
    fs::permissions(raiz / "prog" / "policy.json", fs::perms(0600));
    regras.recarregarPolitica();
  }

  // The test folder with its own links resolved, as final paths report it.
  std::string real(const fs::path& p) const { return (fs::canonical(raiz.caminho()) / p).string(); }

  // Replaces the folder by a link to alvo, as a local user could between judgement and use.
  void trocarPorLink(const fs::path& pasta, const fs::path& alvo) {
    // The old folder is kept under a .antes name, so the link can take its place while fora's
    // a.txt stays untouched.
    fs::rename(pasta, pasta.string() + ".antes");
    fs::create_directory_symlink(alvo, pasta);
  }

  static void esperarRecusa(const Falha& f, std::string_view motivo) {
    EXPECT_EQ(f.texto, kRecusa + " (" + std::string(motivo) + ")");
    EXPECT_TRUE(ehRecusa(f));
  }

  teste::PastaTemporaria raiz;
  teste::SistemaFalso sistema;
  DiscoLinux disco{sistema, OrigemDisco{}};
  // The last argument is an empty list, yet ProtecaoEmbutidaNoLinux still expects /etc/shadow to
  // be refused, so that protection comes from the rules themselves.
  PoliticaCaminhos regras{disco, sistema, fs::canonical(raiz.caminho()) / "prog", {}};
};

TEST_F(AberturaTeste, LinkDentroDaPermitidaParaArquivoProtegido) {
  fs::create_symlink(raiz / "prog" / "config.json", raiz / "permitida" / "config");
  // false asks for reading; the link's own path is inside an allowed folder, but its target is the
  // protected config.json.
  const auto checado = regras.checar((raiz / "permitida" / "config").string(), false);
  ASSERT_FALSE(checado.ok()) << *checado;
  esperarRecusa(checado.falha(), "área protegida");
  // Opened by the link's own path, the handle still says where it leads.
  const auto aberto = abrirParaLer(regras, (raiz / "permitida" / "config").string());
  ASSERT_FALSE(aberto.ok());
  esperarRecusa(aberto.falha(), "área protegida");
}

TEST_F(AberturaTeste, LinkParaForaDaPermitida) {
  fs::create_directory_symlink(raiz / "fora", raiz / "permitida" / "sai");
  const std::string via = (raiz / "permitida" / "sai" / "a.txt").string();
  const auto checado = regras.checar(via, false);
  ASSERT_FALSE(checado.ok()) << *checado;
  esperarRecusa(checado.falha(), "fora das pastas permitidas");
  const auto aberto = abrirParaLer(regras, via);
  ASSERT_FALSE(aberto.ok());
  esperarRecusa(aberto.falha(), "fora das pastas permitidas");
  const auto pasta = abrirPastaParaLer(regras, (raiz / "permitida" / "sai").string());
  ASSERT_FALSE(pasta.ok());
  esperarRecusa(pasta.falha(), "fora das pastas permitidas");
}

TEST_F(AberturaTeste, LerDentroDaPermitida) {
  // The ./ and sub/.. steps disappear and the answer is the canonical final path, which is then
  // opened as it stands.
  const auto final = regras.checar((raiz / "permitida" / "./sub/../sub/a.txt").string(), false);
  ASSERT_TRUE(final.ok()) << final;
  EXPECT_EQ(*final, real("permitida/sub/a.txt"));
  auto aberto = abrirParaLer(regras, *final);
  ASSERT_TRUE(aberto.ok()) << aberto;
  std::array<std::uint8_t, 16> buf{};
  const auto n = (*aberto)->ler(buf);
  ASSERT_TRUE(n.ok()) << n;
  // Only the n bytes actually read are compared: "dentro" fills 6 of the 16 bytes.
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*n)), "dentro");
  auto pasta = abrirPastaParaLer(regras, real("permitida/sub"));
  ASSERT_TRUE(pasta.ok()) << pasta;
  const auto lista = (*pasta)->listar(false);
  ASSERT_TRUE(lista.ok()) << lista;
  ASSERT_EQ(lista->size(), 1u);
  EXPECT_EQ(lista->front().nome, "a.txt");
}

TEST_F(AberturaTeste, PastaTrocadaPorLinkDepoisDeChecarNaoELida) {
  const auto final = regras.checar((raiz / "permitida" / "sub" / "a.txt").string(), false);
  ASSERT_TRUE(final.ok()) << final;
  // The swap happens after checar approved the path, so only the open itself can notice that sub
  // now leads to fora.
  trocarPorLink(raiz / "permitida" / "sub", raiz / "fora");
  const auto aberto = abrirParaLer(regras, *final);
  ASSERT_FALSE(aberto.ok());
  esperarRecusa(aberto.falha(), "fora das pastas permitidas");
  const auto pasta = abrirPastaParaLer(regras, real("permitida/sub"));
  ASSERT_FALSE(pasta.ok());
  esperarRecusa(pasta.falha(), "fora das pastas permitidas");
}

TEST_F(AberturaTeste, PastaTrocadaPorLinkDepoisDeChecarNadaEGravadoFora) {
  const auto arquivo = regras.checar((raiz / "permitida" / "sub" / "novo.txt").string(), true);
  // Neither n1 nor n2 exists yet; a write check accepts paths whose missing levels are still to be
  // created.
  const auto pastas = regras.checar((raiz / "permitida" / "sub" / "n1" / "n2").string(), true);
  ASSERT_TRUE(arquivo.ok()) << arquivo;
  ASSERT_TRUE(pastas.ok()) << pastas;
  trocarPorLink(raiz / "permitida" / "sub", raiz / "fora");

  const auto destino = prepararGravacao(regras, *arquivo);
  ASSERT_FALSE(destino.ok());
  esperarRecusa(destino.falha(), "fora das pastas permitidas");
  const auto criadas = criarPastasParaGravar(regras, *pastas);
  ASSERT_FALSE(criadas.ok());
  esperarRecusa(criadas.falha(), "fora das pastas permitidas");
  std::vector<std::string> emFora;
  // fora must still hold only its own a.txt: neither novo.txt nor n1 was created through the link.
  for (const auto& e : fs::directory_iterator(raiz / "fora")) emFora.push_back(e.path().filename().string());
  EXPECT_EQ(emFora, std::vector<std::string>{"a.txt"});
}

TEST_F(AberturaTeste, GravacaoCriaOsNiveisQueFaltam) {
  const auto final = regras.checar((raiz / "permitida" / "x" / "y" / "z.txt").string(), true);
  ASSERT_TRUE(final.ok()) << final;
  auto destino = prepararGravacao(regras, *final);
  ASSERT_TRUE(destino.ok()) << destino;
  // prepararGravacao created x and y but not the file, and returns the opened folder with the last
  // name split off.
  EXPECT_EQ(destino->caminhoPasta, real("permitida/x/y"));
  EXPECT_EQ(destino->nome, "z.txt");
  EXPECT_EQ(destino->caminho, real("permitida/x/y/z.txt"));
  EXPECT_TRUE(fs::is_directory(raiz / "permitida" / "x" / "y"));
  EXPECT_FALSE(fs::exists(raiz / "permitida" / "x" / "y" / "z.txt"));
  auto criado = destino->pasta->criarArquivo(destino->nome);
  ASSERT_TRUE(criado.ok()) << criado;
  EXPECT_TRUE(fs::is_regular_file(raiz / "permitida" / "x" / "y" / "z.txt"));
}

TEST_F(AberturaTeste, SomenteLeituraNaoCriaNada) {
  // Under this policy, a write check on a path whose folder does not exist is refused for
  // read-only.
  politica("{\"somente_leitura\":true}");
  const std::string alvo = real("permitida/novo/arq.txt");
  const auto checado = regras.checar(alvo, true);
  ASSERT_FALSE(checado.ok());
  esperarRecusa(checado.falha(), "somente leitura");
  // Even handed a path that was never judged, nothing is created before the folder is judged.
  const auto destino = prepararGravacao(regras, alvo);
  ASSERT_FALSE(destino.ok());
  esperarRecusa(destino.falha(), "somente leitura");
  EXPECT_FALSE(fs::exists(raiz / "permitida" / "novo"));
}

TEST_F(AberturaTeste, ProtecaoEmbutidaNoLinux) {
  // With an empty policy, the program's config.json and policy.json, /etc/shadow and a path under
  // /etc/sudoers.d are refused even for reading.
  politica("{}");
  for (const std::string& caminho : {real("prog/config.json"), real("prog/policy.json"), std::string("/etc/shadow"),
                                    std::string("/etc/sudoers.d/x")}) {
    const auto checado = regras.checar(caminho, false);
    ASSERT_FALSE(checado.ok()) << caminho;
    esperarRecusa(checado.falha(), "área protegida");
  }
  const auto destino = prepararGravacao(regras, real("prog/config.json"));
  ASSERT_FALSE(destino.ok());
  esperarRecusa(destino.falha(), "área protegida");
  // Another file in the same program folder passes a write check, so the protection does not cover
  // the whole prog folder.
  EXPECT_TRUE(regras.checar(real("prog/outro.txt"), true).ok());
}

}  // namespace
}  // namespace quorva
