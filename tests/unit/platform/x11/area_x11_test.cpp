/*
 * Tests the X11 clipboard against a real Xvfb server, with xclip as the other program and a
 * ClienteSelecao that watches ownership and sends requests directly. Each fixture attaches an
 * EstadoMesaX11 to the suite's display and then creates the clipboard through MesaX11. The tests
 * read text and file lists that xclip offers, and write text and files that xclip reads back. They
 * also follow the change counter, handle silent or departing owners and old-style or MULTIPLE
 * requests, and follow the desktop to another display.
 */
#include "platform/linux/x11/area_x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cliente_selecao.h"
#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/x11/mesa_x11.h"
#include "platform/linux/posix/processos_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/processo_teste.h"
#include "support/xvfb.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace quorva {
namespace {

using namespace std::chrono_literals;

// Xlib's None as the unsigned atom it stands for.
constexpr unsigned long kNenhum = None;

// Gives the failure text, or an empty string on success, so it can be streamed after an assertion
// or compared with an expected message.
template <class T>
std::string falhaDe(const Resultado<T>& r) {
  return r.ok() ? std::string() : r.falha().texto;
}

// Printable text of `n` bytes that does not repeat within a piece.
std::string textoLongo(std::size_t n) {
  std::string t(n, ' ');
  // Byte i is "!" plus (7i + i/91) mod 90, so every byte is printable, from "!" (33) to "z" (122).
  // For example, i = 0 gives "!" and i = 1 gives "(". Byte i depends only on i, so textoLongo(k)
  // is the first k bytes of textoLongo(n) for any n ≥ k.
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<char>('!' + (i * 7 + i / 91) % 90);
  return t;
}

// What `xclip -o` reads from CLIPBOARD as `tipo`.
std::string lerComXclip(const std::string& display, const std::string& tipo) {
  ProcessosLinux processos;
  PedidoProcesso p;
  p.argv = {"xclip", "-o", "-selection", "clipboard", "-t", tipo};
  p.ambiente = {"DISPLAY=" + display};
  p.limite = 10s;
  // Runs xclip to completion with a 10 s limit. A failed run or a non-zero exit is recorded as a
  // test failure and an empty string is returned, so a caller's comparison fails as well.
  auto r = processos.executar(p);
  EXPECT_TRUE(r.ok()) << falhaDe(r);
  if (!r) return {};
  EXPECT_EQ(r->codigo, 0) << "xclip -o -t " << tipo;
  return r->saida;
}

// One Xvfb for the suite; each test has its own desktop state, clipboard and watching client.
class AreaX11Teste : public ::testing::Test {
 protected:
  // A single server for the whole suite, started before the first test and deleted after the last.
  // 320x240x24 is its screen width, height and depth.
  static void SetUpTestSuite() { servidor_ = new teste::Xvfb("320x240x24"); }
  static void TearDownTestSuite() {
    delete servidor_;
    servidor_ = nullptr;
  }

  // estado must be attached before criarAreaTransferencia: SegueAMesaEFalhaSemDisplay shows that
  // creation gives null without an attach.
  AreaX11Teste() : estado(OrigemSessaoX11::soDisplay(servidor_->display())), cliente(servidor_->display()) {
    estado.attach();
    area = mesa.criarAreaTransferencia(estado);
  }

  static const std::string& display() { return servidor_->display(); }

  // xclip owning CLIPBOARD with `conteudo` offered as `tipo`, once the server made it the owner.
  // With `respostas`, xclip ends after that many answers sent in full.
  teste::ProcessoTeste& xclip(const std::string& conteudo, const std::string& tipo = "UTF8_STRING",
                              int respostas = 0) {
    // Each content goes to a new file numbered by the count of xclips so far, so a new owner never
    // overwrites the input file of an earlier one.
    const auto arquivo = pasta / ("entrada" + std::to_string(xclips.size()));
    teste::escreverArquivo(arquivo, conteudo);
    // Forgetting earlier ownership changes first lets esperarDono below wait for the change this
    // xclip causes.
    cliente.esquecerMudancas();
    xclips.push_back(std::make_unique<teste::ProcessoTeste>(
        std::vector<std::string>{"env", "DISPLAY=" + display(), "xclip", "-quiet", "-loops", std::to_string(respostas),
                                 "-selection", "clipboard", "-t", tipo, arquivo.string()},
        pasta / "xclip.log"));
    EXPECT_TRUE(cliente.esperarDono());
    return *xclips.back();
  }

  static inline teste::Xvfb* servidor_ = nullptr;
  teste::PastaTemporaria pasta;
  // Declared after pasta because members are built in declaration order, and the lock path lies
  // inside pasta.
  MesaX11 mesa{pasta / "bloqueio"};
  EstadoMesaX11 estado;
  teste::ClienteSelecao cliente;
  std::unique_ptr<AreaTransferencia> area;
  // Keeps every xclip started by the test, so each one lives until the fixture is destroyed.
  std::vector<std::unique_ptr<teste::ProcessoTeste>> xclips;
};

// What another program offers and what lerTexto makes of it.
struct CasoLeitura {
  const char* nome;
  std::string tipo;
  std::string oferecido;
  std::string lido;
};

// Names a case by its nome, so gtest does not print multi-megabyte strings.
void PrintTo(const CasoLeitura& c, std::ostream* os) { *os << c.nome; }

class LeituraX11Teste : public AreaX11Teste, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(LeituraX11Teste, LeOTextoDeOutroPrograma) {
  const auto& caso = GetParam();
  // xclip ends once it has sent the text in full (TARGETS does not count).
  auto& dono = xclip(caso.oferecido, caso.tipo, 1);
  auto r = area->lerTexto();
  ASSERT_TRUE(r.ok()) << falhaDe(r);
  // Sizes are compared with EXPECT_EQ and the text only with EXPECT_TRUE, so a mismatch on
  // megabyte strings reports the two sizes instead of dumping both texts.
  EXPECT_EQ(r->size(), caso.lido.size());
  EXPECT_TRUE(*r == caso.lido);
  // It was let finish whatever it was sending, the part past the read limit included.
  EXPECT_EQ(dono.aguardarAte(10s), 0);
}

// The expected text in the large cases is textoLongo(kLeituraMaximaTexto), which is exactly the
// prefix a read cut at that size returns.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraX11Teste,
    ::testing::Values(CasoLeitura{"utf8", "UTF8_STRING", "olá, área de transferência", "olá, área de transferência"},
                      CasoLeitura{"latin1", "STRING", "caf\xe9 cr\xe8me", "café crème"},
                      // INCR, cut at the read limit: xclip sends pieces of about 1 MB, so the rest of the
                      // 5 MB is several pieces more that it must be let send.
                      CasoLeitura{"grande", "UTF8_STRING", textoLongo(2'000'000), textoLongo(kLeituraMaximaTexto)},
                      CasoLeitura{"enorme", "UTF8_STRING", textoLongo(5'000'000), textoLongo(kLeituraMaximaTexto)}),
    [](const auto& i) { return std::string(i.param.nome); });

class GravacaoX11Teste : public AreaX11Teste, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(GravacaoX11Teste, OutroProgramaLeOTextoGravado) {
  const std::string texto = textoLongo(GetParam());
  const auto antes = area->sequencia();
  // The write calls give a value that tests false on success. The gone-display test expects a true
  // one on failure. Taking ownership changes sequencia.
  ASSERT_FALSE(area->gravarTexto(texto));
  EXPECT_NE(area->sequencia(), antes);
  EXPECT_TRUE(lerComXclip(display(), "UTF8_STRING") == texto);
  // Our own content answers without asking the server.
  auto proprio = area->lerTexto();
  ASSERT_TRUE(proprio.ok()) << falhaDe(proprio);
  EXPECT_TRUE(*proprio == texto);
}

// One piece, and 1 MiB by INCR.
INSTANTIATE_TEST_SUITE_P(Tamanhos, GravacaoX11Teste, ::testing::Values(std::size_t{40}, std::size_t{1} << 20));

// Writing files offers text/uri-list, the GNOME list and UTF8_STRING, after TARGETS, TIMESTAMP and
// MULTIPLE. The UTF8_STRING form is the plain paths joined by newlines, with none after the last.
TEST_F(AreaX11Teste, OutroProgramaLeOsArquivosGravados) {
  const std::vector<std::string> caminhos = {"/tmp/com espaço/a b.txt", "/tmp/ação/Relatório.pdf", "/tmp/100%/#1.txt"};
  ASSERT_FALSE(area->gravarArquivos(caminhos));
  const std::string uris[] = {"file:///tmp/com%20espa%C3%A7o/a%20b.txt", "file:///tmp/a%C3%A7%C3%A3o/Relat%C3%B3rio.pdf",
                              "file:///tmp/100%25/%231.txt"};
  EXPECT_EQ(lerComXclip(display(), "text/uri-list"), uris[0] + "\r\n" + uris[1] + "\r\n" + uris[2] + "\r\n");
  EXPECT_EQ(lerComXclip(display(), "x-special/gnome-copied-files"),
            "copy\n" + uris[0] + "\n" + uris[1] + "\n" + uris[2]);
  EXPECT_EQ(lerComXclip(display(), "UTF8_STRING"), caminhos[0] + "\n" + caminhos[1] + "\n" + caminhos[2]);
  EXPECT_EQ(lerComXclip(display(), "TARGETS"),
            "TARGETS\nTIMESTAMP\nMULTIPLE\ntext/uri-list\nx-special/gnome-copied-files\nUTF8_STRING\n");

  // Both file readers answer from our own content. arquivosDiretos uses the URI list and
  // arquivosDoDono the GNOME list, as the next test shows when only one of them is offered.
  auto diretos = area->arquivosDiretos();
  ASSERT_TRUE(diretos.ok()) << falhaDe(diretos);
  EXPECT_EQ(*diretos, caminhos);
  auto doDono = area->arquivosDoDono();
  ASSERT_TRUE(doDono.ok()) << falhaDe(doDono);
  EXPECT_EQ(*doDono, caminhos);
}

TEST_F(AreaX11Teste, LeListasDeArquivosDeOutroPrograma) {
  std::string lista = "# copiados\r\nhttp://exemplo/x\r\n";
  for (int i = 0; i < 250; ++i) lista += "file:///tmp/lista/arquivo%20" + std::to_string(i) + ".txt\r\n";
  xclip(lista, "text/uri-list");
  auto diretos = area->arquivosDiretos();
  ASSERT_TRUE(diretos.ok()) << falhaDe(diretos);
  ASSERT_TRUE(diretos->has_value());
  // The cap keeps the first kMaximoArquivosLista file URIs after the comment and the http line are
  // skipped. The last one being "arquivo 199" means the cap keeps 200 here.
  ASSERT_EQ((*diretos)->size(), kMaximoArquivosLista);
  EXPECT_EQ((*diretos)->front(), "/tmp/lista/arquivo 0.txt");
  EXPECT_EQ((*diretos)->back(), "/tmp/lista/arquivo 199.txt");
  // formatos gives what xclip answers for TARGETS: TARGETS itself and the single type it was
  // given.
  EXPECT_EQ(area->formatos(), (std::vector<std::string>{"TARGETS", "text/uri-list"}));
  auto texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  // With no text target offered, lerTexto succeeds with empty text instead of failing.
  EXPECT_EQ(*texto, "");
  auto doDono = area->arquivosDoDono();
  // arquivosDoDono reads only the GNOME list. Its error gives the reason, the offered targets, and
  // the owner, which shows as ?/? for xclip.
  EXPECT_EQ(falhaDe(doDono),
            "sem lista de arquivos no objeto (x-special/gnome-copied-files não oferecido); oferece: "
            "TARGETS,text/uri-list; dono: ?/?");

  // A "cut" list with a localhost URI is accepted. With only the GNOME list offered,
  // arquivosDiretos gives no list rather than an error.
  xclip("cut\nfile:///tmp/a%20b\nfile://localhost/tmp/c\n", "x-special/gnome-copied-files");
  doDono = area->arquivosDoDono();
  ASSERT_TRUE(doDono.ok()) << falhaDe(doDono);
  EXPECT_EQ(*doDono, (std::vector<std::string>{"/tmp/a b", "/tmp/c"}));
  diretos = area->arquivosDiretos();
  ASSERT_TRUE(diretos.ok()) << falhaDe(diretos);
  EXPECT_FALSE(diretos->has_value());

  // A first line other than "copy" or "cut" fails arquivosDoDono with its own reason.
  xclip("mover\nfile:///tmp/a", "x-special/gnome-copied-files");
  EXPECT_EQ(falhaDe(area->arquivosDoDono()),
            "sem lista de arquivos no objeto (x-special/gnome-copied-files sem \"copy\" nem \"cut\"); oferece: "
            "TARGETS,x-special/gnome-copied-files; dono: ?/?");
}

// While nobody owns CLIPBOARD, reads succeed and come back empty. Only arquivosDoDono fails, with
// an empty offer list and "(nenhum)" as the owner.
TEST_F(AreaX11Teste, SemDonoNaoHaNadaNemErro) {
  auto texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  EXPECT_EQ(*texto, "");
  auto diretos = area->arquivosDiretos();
  ASSERT_TRUE(diretos.ok()) << falhaDe(diretos);
  EXPECT_FALSE(diretos->has_value());
  EXPECT_TRUE(area->formatos().empty());
  EXPECT_EQ(falhaDe(area->arquivosDoDono()),
            "sem lista de arquivos no objeto (x-special/gnome-copied-files não oferecido); oferece: ; dono: (nenhum)");
}

// sequencia stays the same while nothing changes. It moves both when another program takes
// ownership and when this clipboard writes.
TEST_F(AreaX11Teste, SequenciaMudaQuandoODonoMuda) {
  const auto inicial = area->sequencia();
  EXPECT_EQ(area->sequencia(), inicial);
  xclip("um");
  const auto depoisDoXclip = area->sequencia();
  EXPECT_NE(depoisDoXclip, inicial);
  ASSERT_FALSE(area->gravarTexto("dois"));
  EXPECT_NE(area->sequencia(), depoisDoXclip);
}

TEST_F(AreaX11Teste, DonoQueNaoRespondeDaErroATempo) {
  teste::ClienteSelecao mudo(display());
  mudo.assumirSemResponder("Mudo");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(falhaDe(area->lerTexto()), "o dono da área de transferência não respondeu a tempo");
  // Well inside the desktop task's limit for one closure.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 15s);
  // The owner shows as the name given to assumirSemResponder and the test program's name.
  EXPECT_EQ(falhaDe(area->arquivosDoDono()),
            "sem lista de arquivos no objeto (o dono da área de transferência não respondeu a tempo); oferece: ?; "
            "dono: Mudo/test_platform_x11");
  EXPECT_FALSE(area->arquivosDiretos().ok());
  EXPECT_TRUE(area->formatos().empty());
  // Only the first call asked the silent owner (for TARGETS); the others failed at once.
  EXPECT_EQ(mudo.pedidosRecebidos(), 1);

  // Another owner is asked again.
  xclip("voltou");
  auto texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  EXPECT_EQ(*texto, "voltou");
}

TEST_F(AreaX11Teste, QuandoOutroAssumeDeixaDeServir) {
  ASSERT_FALSE(area->gravarTexto("nosso"));
  auto& outro = xclip("deles");
  auto texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  EXPECT_EQ(*texto, "deles");
  EXPECT_EQ(lerComXclip(display(), "UTF8_STRING"), "deles");

  cliente.esquecerMudancas();
  outro.terminar();
  // Ownership must be gone before the read, so the empty text shows that our earlier content is no
  // longer served once another owner took over.
  ASSERT_TRUE(cliente.esperarDono(false));
  texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  EXPECT_EQ(*texto, "");
}

// The test sends raw selection requests to our own content, and pedir reports the property that
// was answered, or None when the request is refused.
TEST_F(AreaX11Teste, AtendePedidosAntigosMultipleEMalFormados) {
  ASSERT_FALSE(area->gravarTexto("texto"));
  const unsigned long utf8 = cliente.atomo("UTF8_STRING");
  const unsigned long png = cliente.atomo("image/png");
  const unsigned long multiple = cliente.atomo("MULTIPLE");
  const unsigned long p1 = cliente.atomo("QUORVA_TESTE_P1");
  const unsigned long p2 = cliente.atomo("QUORVA_TESTE_P2");
  const unsigned long pares = cliente.atomo("QUORVA_TESTE_PARES");

  // An obsolete client names no property: the answer goes into the one named as the target.
  EXPECT_EQ(cliente.pedir(utf8, kNenhum), utf8);
  EXPECT_EQ(cliente.bytes(utf8), "texto");

  // The MULTIPLE property holds (target, property) pairs. The supported UTF8_STRING pair is
  // filled, and the unsupported image/png pair gets its property overwritten with None.
  cliente.escreverItens(pares, cliente.atomo("ATOM_PAIR"),
                        {static_cast<long>(utf8), static_cast<long>(p1), static_cast<long>(png), static_cast<long>(p2)});
  EXPECT_EQ(cliente.pedir(multiple, pares), pares);
  EXPECT_EQ(cliente.bytes(p1), "texto");
  EXPECT_EQ(cliente.itens(pares),
            (std::vector<long>{static_cast<long>(utf8), static_cast<long>(p1), static_cast<long>(png), None}));

  // MULTIPLE with no property or with an absent one is refused, and so is image/png on its own.
  EXPECT_EQ(cliente.pedir(multiple, kNenhum), kNenhum);
  EXPECT_EQ(cliente.pedir(multiple, cliente.atomo("QUORVA_TESTE_AUSENTE")), kNenhum);
  EXPECT_EQ(cliente.pedir(png, p2), kNenhum);

  // A requestor that takes the INCR notice and never reads on holds nobody else up.
  const std::string grande = textoLongo(std::size_t{1} << 20);
  ASSERT_FALSE(area->gravarTexto(grande));
  EXPECT_EQ(cliente.pedir(utf8, p1), p1);
  // The 1 MiB answer starts with the INCR type, and cliente reads no further pieces.
  EXPECT_EQ(cliente.tipo(p1), cliente.atomo("INCR"));
  EXPECT_TRUE(lerComXclip(display(), "UTF8_STRING") == grande);
}

// The desktop moves to another display (a user switch), then that display goes away.
TEST(AreaX11, SegueAMesaEFalhaSemDisplay) {
  teste::Xvfb a("320x240x24");
  teste::Xvfb b("320x240x24");
  teste::PastaTemporaria pasta;
  auto ativa = std::make_shared<std::string>(a.display());
  OrigemSessaoX11 origem;
  origem.sessao = [ativa] { return std::optional<SessaoGrafica>(SessaoGrafica{*ativa, 0, {}}); };
  origem.raizProc = "/nao/existe";
  EstadoMesaX11 estado(origem);
  MesaX11 mesa(pasta / "bloqueio");
  EXPECT_EQ(mesa.criarAreaTransferencia(estado), nullptr);

  estado.attach();
  auto area = mesa.criarAreaTransferencia(estado);
  ASSERT_NE(area, nullptr);
  ASSERT_FALSE(area->gravarTexto("em a"));
  const auto sequenciaEmA = area->sequencia();

  *ativa = b.display();
  // Only after attach does the clipboard follow display b. Nobody owns its CLIPBOARD, so text is
  // empty and sequencia differs from its value on a.
  estado.attach();
  auto texto = area->lerTexto();
  ASSERT_TRUE(texto.ok()) << falhaDe(texto);
  EXPECT_EQ(*texto, "");
  EXPECT_NE(area->sequencia(), sequenciaEmA);
  ASSERT_FALSE(area->gravarTexto("em b"));
  EXPECT_EQ(lerComXclip(b.display(), "UTF8_STRING"), "em b");

  b.parar();
  // With b stopped, attach finds no display. Reads fail with the unavailable text, formatos is
  // empty, and both write calls report failure.
  estado.attach();
  EXPECT_EQ(falhaDe(area->lerTexto()), "a área de transferência não está disponível");
  EXPECT_FALSE(area->arquivosDiretos().ok());
  EXPECT_TRUE(area->formatos().empty());
  EXPECT_TRUE(area->gravarTexto("x"));
  EXPECT_TRUE(area->gravarArquivos({"/tmp/x"}));
}

}  // namespace
}  // namespace quorva
