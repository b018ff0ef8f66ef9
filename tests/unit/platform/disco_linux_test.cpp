#include "platform/linux/posix/disco_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/linux/posix/pasta_aberta_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using teste::escreverArquivo;
using teste::estadoArquivo;
using teste::lerArquivo;
using teste::PastaTemporaria;

constexpr uid_t uidUsuario = 65534;  // nobody

std::string lerTudo(ArquivoAberto& a) {
  std::string r;
  std::uint8_t bloco[7];  // small, so that reads end part-way through the content
  for (;;) {
    auto n = a.ler(bloco);
    if (!n || *n == 0) return r;
    r.append(reinterpret_cast<const char*>(bloco), *n);
  }
}

// The path, or the failure's text, so that a failed comparison shows why.
std::string texto(const Resultado<std::string>& r) { return r ? *r : "falha: " + r.falha().texto; }

std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class DiscoLinuxTeste : public ::testing::Test {
 protected:
  DiscoLinuxTeste() {
    origem.uidProcesso = ::geteuid();
    origem.casaProcesso = (raiz / "casa").string();
  }

  // The test folder's path with its own links resolved, as final paths report it.
  fs::path real(const fs::path& p) const { return fs::canonical(raiz.caminho()) / p; }

  std::unique_ptr<PastaAberta> abrir(const fs::path& p) {
    auto pasta = disco().abrirPasta(p.string());
    EXPECT_TRUE(pasta.ok()) << pasta;
    return pasta ? std::move(*pasta) : nullptr;
  }

  DiscoLinux& disco() {
    if (!disco_) disco_ = std::make_unique<DiscoLinux>(sistema, origem);
    return *disco_;
  }

  PastaTemporaria raiz;
  teste::SistemaFalso sistema;
  OrigemDisco origem;

 private:
  std::unique_ptr<DiscoLinux> disco_;
};

TEST_F(DiscoLinuxTeste, CaminhoFinalSegueLinksEExisteContaLinkQuebrado) {
  fs::create_directory(raiz / "real");
  escreverArquivo(raiz / "real" / "a.txt", "conteúdo");
  fs::create_directory_symlink(raiz / "real", raiz / "atalho");
  fs::create_symlink(raiz / "nada", raiz / "quebrado");

  EXPECT_EQ(texto(disco().caminhoFinal((raiz / "atalho" / "a.txt").string())), real("real/a.txt").string());
  EXPECT_EQ(texto(disco().caminhoFinal((raiz / "atalho").string())), real("real").string());
  auto arquivo = disco().abrirArquivo((raiz / "atalho" / "a.txt").string());
  ASSERT_TRUE(arquivo.ok()) << arquivo;
  EXPECT_EQ(lerTudo(**arquivo), "conteúdo");
  EXPECT_EQ(texto((*arquivo)->caminhoFinal()), real("real/a.txt").string());

  EXPECT_TRUE(disco().existe((raiz / "quebrado").string()));
  EXPECT_FALSE(disco().caminhoFinal((raiz / "quebrado").string()).ok());
  EXPECT_FALSE(disco().existe((raiz / "nada").string()));
  // Relative paths would depend on the working folder.
  EXPECT_FALSE(disco().caminhoFinal("tmp").ok());
  EXPECT_FALSE(disco().existe("tmp"));
}

// Whatever is not a regular file is refused by every way of opening a file, without waiting on a
// pipe that nobody writes to and without writing to a device.
struct NaoComum {
  const char* nome;
  const char* pasta;  // relative to the test folder, or absolute
  const char* entrada;
  friend void PrintTo(const NaoComum& c, std::ostream* os) { *os << c.nome; }
};

class NaoComumTeste : public DiscoLinuxTeste, public ::testing::WithParamInterface<NaoComum> {};

TEST_P(NaoComumTeste, RecusadoPorTodasAsAberturasDeArquivo) {
  fs::create_directory(raiz / "sub");
  ASSERT_EQ(::mkfifo((raiz / "fifo").c_str(), 0600), 0);
  const fs::path pasta = raiz / GetParam().pasta;
  const fs::path alvo = pasta / GetParam().entrada;
  const auto antes = estadoArquivo(alvo);

  EXPECT_FALSE(disco().abrirArquivo(alvo.string()).ok());
  auto aberta = abrir(pasta);
  ASSERT_TRUE(aberta);
  EXPECT_FALSE(aberta->abrirArquivo(GetParam().entrada).ok());
  EXPECT_FALSE(aberta->criarArquivo(GetParam().entrada).ok());
  const auto depois = estadoArquivo(alvo);
  EXPECT_EQ(depois.st_mode, antes.st_mode);
  EXPECT_EQ(depois.st_ino, antes.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Casos, NaoComumTeste,
                         ::testing::Values(NaoComum{"pasta", ".", "sub"}, NaoComum{"fifo", ".", "fifo"},
                                           NaoComum{"dispositivo", "/dev", "null"},
                                           NaoComum{"dispositivoSemFim", "/dev", "zero"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Names inside an opened folder never lead through a link, whether it points to a file or folder
// outside or to nothing yet; a hard link to a file outside is not written through.
struct ViaLink {
  const char* nome;
  std::function<bool(PastaAberta&)> operacao;  // true when it succeeded
  friend void PrintTo(const ViaLink& c, std::ostream* os) { *os << c.nome; }
};

class ViaLinkTeste : public DiscoLinuxTeste, public ::testing::WithParamInterface<ViaLink> {};

TEST_P(ViaLinkTeste, RecusaSemTocarOQueOLinkAponta) {
  fs::create_directories(raiz / "dentro");
  fs::create_directories(raiz / "fora");
  escreverArquivo(raiz / "fora" / "segredo", "original");
  fs::create_symlink(raiz / "fora" / "segredo", raiz / "dentro" / "arquivo");
  fs::create_directory_symlink(raiz / "fora", raiz / "dentro" / "pasta");
  fs::create_symlink(raiz / "fora" / "novo", raiz / "dentro" / "quebrado");
  fs::create_hard_link(raiz / "fora" / "segredo", raiz / "dentro" / "fisico");

  auto dentro = abrir(raiz / "dentro");
  ASSERT_TRUE(dentro);
  EXPECT_FALSE(GetParam().operacao(*dentro));
  EXPECT_EQ(lerArquivo(raiz / "fora" / "segredo"), "original");
  EXPECT_FALSE(fs::exists(fs::symlink_status(raiz / "fora" / "novo")));
  EXPECT_EQ(std::distance(fs::directory_iterator(raiz / "fora"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_symlink(raiz / "dentro" / "arquivo"));
  EXPECT_TRUE(fs::is_symlink(raiz / "dentro" / "pasta"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ViaLinkTeste,
    ::testing::Values(ViaLink{"abrirArquivo", [](PastaAberta& p) { return p.abrirArquivo("arquivo").ok(); }},
                      ViaLink{"criarArquivo",
                              [](PastaAberta& p) {
                                auto a = p.criarArquivo("arquivo");
                                return a && !(*a)->escrever(bytes("trocado"));
                              }},
                      ViaLink{"criarArquivoLinkFisico",
                              [](PastaAberta& p) {
                                auto a = p.criarArquivo("fisico");
                                return a && !(*a)->escrever(bytes("trocado"));
                              }},
                      ViaLink{"criarArquivoQuebrado", [](PastaAberta& p) { return p.criarArquivo("quebrado").ok(); }},
                      ViaLink{"abrirPasta", [](PastaAberta& p) { return p.abrirPasta("pasta").ok(); }},
                      ViaLink{"criarPasta",
                              [](PastaAberta& p) {
                                auto s = p.criarPasta("pasta");
                                return s && (*s)->criarArquivo("novo").ok();
                              }},
                      ViaLink{"criarPastaQuebrado", [](PastaAberta& p) { return p.criarPasta("quebrado").ok(); }},
                      ViaLink{"criarArquivoPrivado", [](PastaAberta& p) { return p.criarArquivoPrivado("quebrado").ok(); }},
                      ViaLink{"abrirArquivoProprio", [](PastaAberta& p) { return p.abrirArquivoProprio("arquivo").ok(); }},
                      ViaLink{"abrirArquivoProprioLinkFisico",
                              [](PastaAberta& p) { return p.abrirArquivoProprio("fisico").ok(); }},
                      ViaLink{"criarPastaPrivada", [](PastaAberta& p) { return p.criarPastaPrivada("pasta").ok(); }},
                      ViaLink{"substituirComLink", [](PastaAberta& p) { return !p.substituir("arquivo", "novo"); }}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(DiscoLinuxTeste, NomesQueNaoSaoUmElementoSaoRecusados) {
  fs::create_directories(raiz / "p" / "a");
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);
  for (const std::string& nome :
       {std::string(""), std::string("."), std::string(".."), std::string("a/b"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(nome);
    EXPECT_FALSE(p->criarArquivo(nome).ok());
    EXPECT_FALSE(p->criarPasta(nome).ok());
    EXPECT_FALSE(p->abrirPasta(nome).ok());
    EXPECT_FALSE(p->detalhes(nome).ok());
    EXPECT_TRUE(p->apagarArvore(nome));
  }
  EXPECT_TRUE(fs::is_empty(raiz / "p" / "a"));
  EXPECT_TRUE(fs::exists(raiz / "p" / "a"));
}

TEST_F(DiscoLinuxTeste, CriarArquivoNaoTruncaEOQueCriaPertenceAoDonoDaPasta) {
  ASSERT_EQ(::geteuid(), 0u) << "handing files to the folder's owner needs root";
  fs::create_directory(raiz / "p");
  ASSERT_EQ(::chown((raiz / "p").c_str(), uidUsuario, uidUsuario), 0);
  escreverArquivo(raiz / "p" / "existente", "abcdef");
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);

  auto existente = p->criarArquivo("existente");
  ASSERT_TRUE(existente.ok()) << existente;
  EXPECT_EQ(*(*existente)->tamanho(), 6);
  EXPECT_EQ(lerTudo(**existente), "abcdef");
  EXPECT_EQ(estadoArquivo(raiz / "p" / "existente").st_uid, 0u);  // not created here: left as it was

  auto novo = p->criarArquivo("novo");
  ASSERT_TRUE(novo.ok()) << novo;
  ASSERT_EQ((*novo)->escrever(bytes("olá mundo")), Erro{});
  ASSERT_EQ((*novo)->posicionar(5), Erro{});  // "olá " is 5 bytes
  EXPECT_EQ(lerTudo(**novo), "mundo");
  ASSERT_EQ((*novo)->definirTamanho(2), Erro{});
  EXPECT_EQ(*(*novo)->tamanho(), 2);
  EXPECT_EQ((*novo)->fechar(), Erro{});
  EXPECT_EQ(lerArquivo(raiz / "p" / "novo"), "ol");
  EXPECT_EQ(estadoArquivo(raiz / "p" / "novo").st_uid, uidUsuario);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "novo").st_gid, uidUsuario);

  auto sub = p->criarPasta("sub");
  ASSERT_TRUE(sub.ok()) << sub;
  EXPECT_EQ(estadoArquivo(raiz / "p" / "sub").st_uid, uidUsuario);
  // An existing folder is simply opened.
  auto outra = p->criarPasta("sub");
  ASSERT_TRUE(outra.ok()) << outra;
  EXPECT_EQ(texto((*outra)->caminhoFinal()), real("p/sub").string());
}

TEST_F(DiscoLinuxTeste, ListarOrdenaPorBytesComTiposEDetalhes) {
  fs::create_directory(raiz / "p");
  escreverArquivo(raiz / "p" / "b.txt", "12345");
  const timespec quando[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (raiz / "p" / "b.txt").c_str(), quando, 0), 0);
  fs::create_directory(raiz / "p" / "a");
  fs::create_symlink(raiz / "p" / "b.txt", raiz / "p" / "C");
  ASSERT_EQ(::mkfifo((raiz / "p" / "fifo").c_str(), 0600), 0);
  escreverArquivo(raiz / "p" / "ção", "");
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);

  auto semDetalhes = p->listar(false);
  ASSERT_TRUE(semDetalhes.ok()) << semDetalhes;
  std::vector<std::pair<std::string, TipoEntrada>> vistos;
  for (const auto& e : *semDetalhes) {
    vistos.emplace_back(e.nome, e.tipo);
    EXPECT_FALSE(e.detalhes);
    EXPECT_EQ(e.tamanho, 0);
  }
  const std::vector<std::pair<std::string, TipoEntrada>> esperados{{"C", TipoEntrada::link},
                                                                   {"a", TipoEntrada::pasta},
                                                                   {"b.txt", TipoEntrada::arquivo},
                                                                   {"fifo", TipoEntrada::outro},
                                                                   {"ção", TipoEntrada::arquivo}};
  EXPECT_EQ(vistos, esperados);

  auto comDetalhes = p->listar(true);
  ASSERT_TRUE(comDetalhes.ok()) << comDetalhes;
  ASSERT_EQ(comDetalhes->size(), esperados.size());
  for (std::size_t i = 0; i < esperados.size(); ++i) {
    EXPECT_EQ((*comDetalhes)[i].nome, esperados[i].first);
    EXPECT_EQ((*comDetalhes)[i].tipo, esperados[i].second);
    EXPECT_TRUE((*comDetalhes)[i].detalhes);
  }
  EXPECT_EQ((*comDetalhes)[2].tamanho, 5);
  EXPECT_EQ((*comDetalhes)[2].modificado, 1700000000);

  // A second listing of the same handle starts from the beginning again.
  EXPECT_EQ(p->listar(false)->size(), esperados.size());
  auto link = p->detalhes("C");
  ASSERT_TRUE(link.ok()) << link;
  EXPECT_EQ(link->tipo, TipoEntrada::link);
}

TEST_F(DiscoLinuxTeste, ApagarArvoreNaoSegueLinksParaFora) {
  fs::create_directories(raiz / "fora");
  escreverArquivo(raiz / "fora" / "guardado", "x");
  fs::create_directories(raiz / "p" / "arvore" / "sub" / "mais");
  escreverArquivo(raiz / "p" / "arvore" / "f", "1");
  escreverArquivo(raiz / "p" / "arvore" / "sub" / "mais" / "g", "2");
  fs::create_directory_symlink(raiz / "fora", raiz / "p" / "arvore" / "sub" / "link");
  fs::create_directory_symlink(raiz / "fora", raiz / "p" / "atalho");
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);

  EXPECT_EQ(p->apagarArvore("arvore"), Erro{});
  EXPECT_FALSE(fs::exists(raiz / "p" / "arvore"));
  // A link named directly goes, not what it points to.
  EXPECT_EQ(p->apagarArvore("atalho"), Erro{});
  EXPECT_FALSE(fs::exists(fs::symlink_status(raiz / "p" / "atalho")));
  EXPECT_EQ(lerArquivo(raiz / "fora" / "guardado"), "x");
  EXPECT_TRUE(p->apagarArvore("ausente"));  // a failure
}

// What is created is never writable by others, and readable by a class only where the folder lets
// that class list and enter it.
TEST(ModoCriado, SegueOQueAPastaAbrePorClasse) {
  struct Caso {
    unsigned pasta, arquivo, subpasta;
  };
  for (const Caso c : {Caso{0755, 0644, 0755}, Caso{0700, 0600, 0700}, Caso{0750, 0640, 0750}, Caso{0711, 0600, 0700},
                       Caso{01777, 0644, 0755}, Caso{0777, 0644, 0755}, Caso{0705, 0604, 0705}, Caso{0740, 0600, 0700}}) {
    EXPECT_EQ(modoCriado(c.pasta, false), c.arquivo) << std::oct << c.pasta;
    EXPECT_EQ(modoCriado(c.pasta, true), c.subpasta) << std::oct << c.pasta;
  }
}

// The umask a process happens to have decides nothing: a file made with umask 0 is still closed to
// writers other than its owner.
TEST_F(DiscoLinuxTeste, OQueCriaNuncaFicaGravavelPorOutros) {
  fs::create_directory(raiz / "p");
  ASSERT_EQ(::chmod((raiz / "p").c_str(), 0750), 0);
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);
  const mode_t antes = ::umask(0);
  auto novo = p->criarArquivo("novo");
  auto sub = p->criarPasta("sub");
  ::umask(antes);
  ASSERT_TRUE(novo.ok()) << novo;
  ASSERT_TRUE(sub.ok()) << sub;
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "novo"), 0640u);
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "sub"), 0750u);
}

TEST_F(DiscoLinuxTeste, ArquivoEPastaPrivadosSoDoProcesso) {
  fs::create_directory(raiz / "p");
  ASSERT_EQ(::chmod((raiz / "p").c_str(), 0777), 0);
  ASSERT_EQ(::chown((raiz / "p").c_str(), uidUsuario, uidUsuario), 0);
  escreverArquivo(raiz / "p" / "existente", "x");
  fs::create_directory(raiz / "p" / "larga");
  ASSERT_EQ(::chmod((raiz / "p" / "larga").c_str(), 0755), 0);
  fs::create_directory(raiz / "p" / "alheia");
  ASSERT_EQ(::chown((raiz / "p" / "alheia").c_str(), uidUsuario, uidUsuario), 0);
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);

  auto privado = p->criarArquivoPrivado("privado");
  ASSERT_TRUE(privado.ok()) << privado;
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "privado"), 0600u);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "privado").st_uid, ::geteuid());  // not handed to the folder's owner
  EXPECT_FALSE(p->criarArquivoPrivado("existente").ok());
  EXPECT_EQ(lerArquivo(raiz / "p" / "existente"), "x");

  auto nova = p->criarPastaPrivada("nova");
  ASSERT_TRUE(nova.ok()) << nova;
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "nova"), 0700u);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "nova").st_uid, ::geteuid());
  // An older, wider folder of ours is narrowed; another account's is not used.
  ASSERT_TRUE(p->criarPastaPrivada("larga").ok());
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "larga"), 0700u);
  auto alheia = p->criarPastaPrivada("alheia");
  ASSERT_FALSE(alheia.ok());
  EXPECT_NE(alheia.falha().texto.find("pertence a outra conta"), std::string::npos) << alheia;
}

// Only a file this process's account made, that nobody else can change, is taken as its own.
TEST_F(DiscoLinuxTeste, ArquivoProprioSoOQueOProcessoFez) {
  ASSERT_EQ(::geteuid(), 0u) << "files of another account need root";
  fs::create_directory(raiz / "p");
  const auto criar = [&](const char* nome, unsigned modo, uid_t dono) {
    escreverArquivo(raiz / "p" / nome, "conteudo");
    EXPECT_EQ(::chmod((raiz / "p" / nome).c_str(), modo), 0);
    EXPECT_EQ(::chown((raiz / "p" / nome).c_str(), dono, dono), 0);
  };
  criar("meu", 0600, 0);
  criar("meuLegivel", 0644, 0);
  criar("alheio", 0600, uidUsuario);
  criar("gravavelPeloGrupo", 0620, 0);
  criar("gravavelPorTodos", 0606, 0);
  criar("doisNomes", 0600, 0);
  fs::create_hard_link(raiz / "p" / "doisNomes", raiz / "outroNome");
  ASSERT_EQ(::mkfifo((raiz / "p" / "fifo").c_str(), 0600), 0);
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);

  for (const char* nome : {"meu", "meuLegivel"}) {
    auto a = p->abrirArquivoProprio(nome);
    ASSERT_TRUE(a.ok()) << nome << ": " << a;
    EXPECT_EQ(lerTudo(**a), "conteudo");
  }
  for (const char* nome : {"alheio", "gravavelPeloGrupo", "gravavelPorTodos", "doisNomes", "fifo", "ausente"}) {
    EXPECT_FALSE(p->abrirArquivoProprio(nome).ok()) << nome;
  }
}

// What replaces a file takes its owner, group, mode and extended attributes; what lands where
// nothing was is handed over as a created file; only a file of the process's own is moved.
TEST_F(DiscoLinuxTeste, SubstituirMantemDonoPermissoesEAtributosDoSubstituido) {
  ASSERT_EQ(::geteuid(), 0u) << "files of another account need root";
  fs::create_directory(raiz / "p");
  ASSERT_EQ(::chown((raiz / "p").c_str(), uidUsuario, uidUsuario), 0);
  ASSERT_EQ(::chmod((raiz / "p").c_str(), 0755), 0);
  escreverArquivo(raiz / "p" / "segredo", "velho");
  ASSERT_EQ(::chmod((raiz / "p" / "segredo").c_str(), 0600), 0);
  ASSERT_EQ(::setxattr((raiz / "p" / "segredo").c_str(), "user.quorva", "marca", 5, 0), 0);
  escreverArquivo(raiz / "p" / "dele", "velho");
  ASSERT_EQ(::chown((raiz / "p" / "dele").c_str(), uidUsuario, 0), 0);
  ASSERT_EQ(::chmod((raiz / "p" / "dele").c_str(), 04750), 0);
  escreverArquivo(raiz / "p" / "plantado", "do usuário");
  ASSERT_EQ(::chown((raiz / "p" / "plantado").c_str(), uidUsuario, uidUsuario), 0);
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);
  const auto novo = [&](const char* nome) {
    auto f = p->criarArquivoPrivado(nome);
    ASSERT_TRUE(f.ok()) << f;
    ASSERT_EQ((*f)->escrever(bytes("novo")), Erro{});
    ASSERT_EQ((*f)->fechar(), Erro{});
  };

  novo("lado1");
  ASSERT_EQ(p->substituir("lado1", "segredo"), Erro{});
  EXPECT_EQ(lerArquivo(raiz / "p" / "segredo"), "novo");
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "segredo"), 0600u);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "segredo").st_uid, 0u);
  char marca[8] = {};
  EXPECT_EQ(::getxattr((raiz / "p" / "segredo").c_str(), "user.quorva", marca, sizeof marca), 5);
  EXPECT_STREQ(marca, "marca");
  EXPECT_FALSE(fs::exists(raiz / "p" / "lado1"));

  novo("lado2");
  ASSERT_EQ(p->substituir("lado2", "dele"), Erro{});
  EXPECT_EQ(estadoArquivo(raiz / "p" / "dele").st_uid, uidUsuario);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "dele").st_gid, 0u);
  EXPECT_EQ(estadoArquivo(raiz / "p" / "dele").st_mode & 07777, 04750u);

  novo("lado3");
  ASSERT_EQ(p->substituir("lado3", "novo"), Erro{});
  EXPECT_EQ(estadoArquivo(raiz / "p" / "novo").st_uid, uidUsuario);
  EXPECT_EQ(teste::modoArquivo(raiz / "p" / "novo"), 0644u);

  // Someone else's file under the side name is never moved into place.
  EXPECT_TRUE(p->substituir("plantado", "segredo"));
  EXPECT_EQ(lerArquivo(raiz / "p" / "segredo"), "novo");
  EXPECT_EQ(lerArquivo(raiz / "p" / "plantado"), "do usuário");
  EXPECT_TRUE(p->substituir("ausente", "segredo"));  // nothing to move
}

TEST_F(DiscoLinuxTeste, ApagarArquivoTiraSoOLink) {
  fs::create_directory(raiz / "p");
  escreverArquivo(raiz / "alvo", "fica");
  fs::create_symlink(raiz / "alvo", raiz / "p" / "link");
  auto p = abrir(raiz / "p");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->apagarArquivo("link"), Erro{});
  EXPECT_EQ(lerArquivo(raiz / "alvo"), "fica");
  EXPECT_FALSE(fs::exists(fs::symlink_status(raiz / "p" / "link")));
}

// The first thing on the way that another account owns: followed through the system's own links,
// not through another account's.
TEST_F(DiscoLinuxTeste, EntradaDeOutraContaNoCaminho) {
  ASSERT_EQ(::geteuid(), 0u) << "files of another account need root";
  const fs::path r = real("");
  fs::create_directories(r / "casa" / "docs");
  ASSERT_EQ(::chown((r / "casa").c_str(), uidUsuario, uidUsuario), 0);
  fs::create_directories(r / "sistema");
  fs::create_directory_symlink(r / "casa", r / "sistema" / "atalho");  // the system's own link
  fs::create_symlink(r / "sistema", r / "plantado");
  ASSERT_EQ(::lchown((r / "plantado").c_str(), uidUsuario, uidUsuario), 0);

  const auto entrada = [&](const fs::path& p) { return disco().entradaDeOutraConta(p.string()).value_or("nenhuma"); };
  EXPECT_EQ(entrada(r / "casa" / "docs" / "novo.txt"), (r / "casa").string());
  EXPECT_EQ(entrada(r / "sistema" / "atalho" / "docs"), (r / "casa").string());
  EXPECT_EQ(entrada(r / "plantado" / "x"), (r / "plantado").string());
  EXPECT_EQ(entrada(r / "sistema" / "x"), "nenhuma");
  EXPECT_EQ(entrada(r / "ausente" / "casa"), "nenhuma");
}

// What an opened handle reports follows the file or folder itself: a rename is seen, and a folder
// swapped for a link after it was opened changes nothing the handle reaches.
TEST_F(DiscoLinuxTeste, CaminhoFinalDoAbertoAcompanhaORealmenteAberto) {
  fs::create_directories(raiz / "p1");
  fs::create_directories(raiz / "outra");
  escreverArquivo(raiz / "p1" / "f (deleted)", "x");
  auto pasta = abrir(raiz / "p1");
  ASSERT_TRUE(pasta);
  auto arquivo = pasta->abrirArquivo("f (deleted)");
  ASSERT_TRUE(arquivo.ok()) << arquivo;
  EXPECT_EQ(texto((*arquivo)->caminhoFinal()), real("p1/f (deleted)").string());

  fs::rename(raiz / "p1", raiz / "p2");
  fs::create_directory_symlink(raiz / "outra", raiz / "p1");
  EXPECT_EQ(texto(pasta->caminhoFinal()), real("p2").string());
  EXPECT_EQ(texto((*arquivo)->caminhoFinal()), real("p2/f (deleted)").string());
  EXPECT_EQ(pasta->listar(false)->size(), 1u);

  fs::remove(raiz / "p2" / "f (deleted)");
  EXPECT_FALSE((*arquivo)->caminhoFinal().ok());
  fs::remove(raiz / "p2");
  EXPECT_FALSE(pasta->caminhoFinal().ok());
}

// The roots and the received-files folder belong to the session's user, else the process's.
TEST_F(DiscoLinuxTeste, UnidadesDoUsuarioDaSessaoOuDoProcesso) {
  EXPECT_EQ(disco().unidades(), (std::vector<std::string>{"/", (raiz / "casa").string()}));
  origem.sessao = [this] { return std::optional<SessaoGrafica>({":0", uidUsuario, (raiz / "usuario/").string()}); };
  DiscoLinux comSessao(sistema, origem);
  EXPECT_EQ(comSessao.unidades(), (std::vector<std::string>{"/", (raiz / "usuario").string()}));
  origem.sessao = nullptr;
  origem.casaProcesso = "/";
  DiscoLinux naRaiz(sistema, origem);
  EXPECT_EQ(naRaiz.unidades(), std::vector<std::string>{"/"});
}

TEST_F(DiscoLinuxTeste, AreaPassagemSobProgramData) {
  sistema.env["ProgramData"] = "/srv/dados";
  EXPECT_EQ(disco().areaPassagem(), "/srv/dados/RadiruZizoAccess-Area");
  sistema.env["ProgramData"] = "";
  EXPECT_EQ(disco().areaPassagem(), "/var/lib/RadiruZizoAccess-Area");
  sistema.env.erase("ProgramData");
  EXPECT_EQ(disco().areaPassagem(), "/var/lib/RadiruZizoAccess-Area");
}

// The desktop the user's XDG file names, taken only inside the user's home and only from a file of
// that user (or root).
struct Recebidos {
  const char* nome;
  const char* userDirs;  // nullptr: no file
  uid_t donoArquivo;
  const char* esperada;  // relative to the user's home
  friend void PrintTo(const Recebidos& c, std::ostream* os) { *os << c.nome; }
};

class RecebidosTeste : public DiscoLinuxTeste, public ::testing::WithParamInterface<Recebidos> {};

TEST_P(RecebidosTeste, PastaDaAreaDeTrabalhoDoUsuario) {
  const fs::path casa = raiz / "usuario";
  fs::create_directories(casa / ".config");
  if (GetParam().userDirs) {
    // "/CASA" stands for the home folder's absolute path.
    std::string texto = GetParam().userDirs;
    if (const auto i = texto.find("/CASA"); i != std::string::npos) texto.replace(i, 5, casa.string());
    escreverArquivo(casa / ".config" / "user-dirs.dirs", texto);
    ASSERT_EQ(::chown((casa / ".config" / "user-dirs.dirs").c_str(), GetParam().donoArquivo, 0), 0);
  }
  origem.sessao = [casa] { return std::optional<SessaoGrafica>({":0", uidUsuario, casa.string()}); };
  EXPECT_EQ(disco().pastaRecebidos(), (casa / GetParam().esperada / "Quorva-Recebidos").string());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecebidosTeste,
    ::testing::Values(
        Recebidos{"semArquivo", nullptr, 0, "Desktop"},
        Recebidos{"relativoACasa",
                  "# comentário\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n",
                  uidUsuario, "Área de Trabalho"},
        Recebidos{"absolutoNaCasa", "XDG_DESKTOP_DIR=\"/CASA/Mesa\"\n", uidUsuario, "Mesa"},
        Recebidos{"aUltimaVale", "XDG_DESKTOP_DIR=\"$HOME/Um\"\n  XDG_DESKTOP_DIR=\"$HOME/Dois\"\n", 0, "Dois"},
        Recebidos{"escapes", "XDG_DESKTOP_DIR=\"$HOME/Com \\\"aspas\\\"\"\n", uidUsuario, "Com \"aspas\""},
        Recebidos{"foraDaCasa", "XDG_DESKTOP_DIR=\"/etc\"\n", uidUsuario, "Desktop"},
        Recebidos{"subindoDaCasa", "XDG_DESKTOP_DIR=\"$HOME/../../etc\"\n", uidUsuario, "Desktop"},
        Recebidos{"semAspas", "XDG_DESKTOP_DIR=$HOME/Outra\n", uidUsuario, "Desktop"},
        Recebidos{"arquivoDeOutroUsuario", "XDG_DESKTOP_DIR=\"$HOME/Outra\"\n", 12345, "Desktop"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quorva
