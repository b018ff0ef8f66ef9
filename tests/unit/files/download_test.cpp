/*
 * Tests the get handler, which streams a file to the panel over the channel. It sends a gh text
 * with the size and the offset it will use, then binary chunks of at most 15,000 bytes, each
 * behind a five-byte header. It ends with a ge text holding the SHA-256 of the whole file. The
 * Download fixture calls get through a shared AmbientePedidos environment, whose fake channel
 * records every message and can run a hook on each binary send, fail sends or report a full queue.
 * Other cases drive the transfer through fc and cancel on the environment's transfer table, and
 * policy refusals or open failures are expected to give a single er message and no data.
 */
#include "files/download.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ambiente_pedidos.h"
#include "base/hex.h"
#include "support/captura_log.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Request number used by every download here. The tests expect its four bytes, big-endian (1, 2,
// 3, 4), right after the first byte of each data message's header.
constexpr std::uint32_t kR = 0x01020304;

// Lower-case hex SHA-256 of the data, in the same form as the ge message's sha field, so the two
// compare as JSON strings.
std::string sha256(std::string_view dados) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), d);
  return hexMinusculo(d);
}

// Bytes that differ from one offset to the next, so that a misplaced chunk shows.
std::string conteudo(std::size_t n) {
  std::string s(n, '\0');
  // Offset 251 gives (1757 + 1) & 0xFF = 222 while offset 0 gives 0. The i / 251 term stops the
  // 7*i pattern from repeating every 256 bytes, which it would do on its own because 256 * 7 is a
  // multiple of 256.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class Download : public ::testing::Test {
 protected:
  // Runs get to completion on the calling thread with request kR. The boolean is passed as true
  // only by the two tests of the acknowledgement window, and desistencia is the give-up time they
  // shorten to 50 ms.
  void baixar(const std::string& p, std::int64_t off = 0, bool fc = false,
              std::chrono::milliseconds desistencia = kDesistenciaJanela) {
    get(amb.contexto(), kR, p, off, fc, desistencia);
  }
  // The content of the data messages, each checked for its header.
  std::string dadosRecebidos() {
    std::string tudo;
    for (const auto& m : amb.canal.binarios()) {
      // A message must hold the 5-byte header plus 1 to 15,000 bytes of payload, so an empty chunk
      // or an oversized one fails here.
      EXPECT_GE(m.size(), 6u);
      EXPECT_LE(m.size(), 15005u);
      // Header: a leading byte 1, then kR in big-endian order.
      EXPECT_EQ(std::vector<std::uint8_t>(m.begin(), m.begin() + 5), (std::vector<std::uint8_t>{1, 1, 2, 3, 4}));
      tudo.append(m.begin() + 5, m.end());
    }
    return tudo;
  }

  teste::AmbientePedidos amb;
};

// One whole-file download: the size of the file, the offset asked for, the offset gh must report,
// and how many data messages are expected.
struct CasoDownload {
  const char* nome;
  std::size_t tamanho;
  std::int64_t off;
  std::int64_t offRespondido;
  std::size_t mensagens;
};

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const CasoDownload& c, std::ostream* os) { *os << c.nome; }

class DownloadCompleto : public Download, public ::testing::WithParamInterface<CasoDownload> {};

TEST_P(DownloadCompleto, CabecalhoDadosEResumoDoArquivoInteiro) {
  const CasoDownload& c = GetParam();
  const std::string dados = conteudo(c.tamanho);
  teste::escreverArquivo(amb.pasta / "f.bin", dados);
  baixar(amb.real("f.bin"), c.off);
  const auto textos = amb.canal.textos();
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_EQ(textos[0], (json{{"t", "gh"}, {"r", kR}, {"size", c.tamanho}, {"off", c.offRespondido}}));
  EXPECT_EQ(amb.canal.binarios().size(), c.mensagens);
  // The reported offset is clamped to the size before the expected tail is taken. In alemDoFim
  // (offset 500, size 100) the expected data is dados.substr(100), which is empty.
  const auto inicio = std::min<std::size_t>(static_cast<std::size_t>(c.offRespondido), c.tamanho);
  EXPECT_TRUE(dadosRecebidos() == dados.substr(inicio));
  // The digest covers the whole file even when only a tail was sent, as in retomadaEm30000.
  EXPECT_EQ(textos[1], (json{{"t", "ge"}, {"r", kR}, {"sha", sha256(dados)}}));
  // gh comes before any data, ge after all of it.
  const auto todas = amb.canal.mensagens();
  EXPECT_TRUE(todas.front().texto);
  EXPECT_TRUE(todas.back().texto);
  // Once ge is sent the request number must no longer be registered as a transfer.
  EXPECT_FALSE(amb.xfers.achar(kR));
}

// Counts follow 15,000-byte chunks: 40,000 bytes give 15,000 + 15,000 + 10,000, which is 3
// messages. Resuming at 30,000 leaves 10,000 in 1 message, and exactly 15,000 bytes fit in 1.
INSTANTIATE_TEST_SUITE_P(
    Casos, DownloadCompleto,
    ::testing::Values(CasoDownload{"vazio", 0, 0, 0, 0}, CasoDownload{"tresPedacos", 40000, 0, 0, 3},
                      CasoDownload{"retomadaEm30000", 40000, 30000, 30000, 1},
                      CasoDownload{"pedacoExato", 15000, 0, 0, 1},
                      // A negative offset is a download from the start, and gh says so.
                      CasoDownload{"deslocamentoNegativo", 40000, -5, 0, 3},
                      // Beyond the end: nothing to send, the digest still covers the file.
                      CasoDownload{"alemDoFim", 100, 500, 500, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// 34,000,000 bytes, more than the 32 MiB window of 33,554,432 bytes but well under two windows.
constexpr std::int64_t kGrande = 34000000;
// The "0 de 34000000" part shows that no byte was acknowledged before giving up.
constexpr char kDesistiu[] = "download: o painel parou de confirmar a gravação (0 de 34000000 bytes); desistindo";

TEST_F(Download, SemConfirmacaoParaNaJanelaEDesiste) {
  // The comma expression first creates an empty file and then yields its path, and resize_file
  // extends it to kGrande bytes without writing them.
  fs::resize_file((teste::escreverArquivo(amb.pasta / "g.bin", ""), amb.pasta / "g.bin"), kGrande);
  teste::CapturaLog log;
  // With no acknowledgement arriving, the 50 ms give-up keeps the stall short.
  baixar(amb.real("g.bin"), 0, true, 50ms);
  // 2,237 chunks are the first total above the 32 MiB window.
  EXPECT_EQ(amb.canal.binarios().size(), 2237u);
  const auto textos = amb.canal.textos();
  ASSERT_EQ(textos.size(), 1u);
  EXPECT_EQ(textos[0]["t"], "gh");
  // Giving up sends neither ge nor er, only this one log line.
  EXPECT_EQ(log.textos(), std::vector<std::string>{kDesistiu});
  EXPECT_FALSE(amb.xfers.achar(kR));
}

TEST_F(Download, ConfirmacoesAbremAJanela) {
  fs::resize_file((teste::escreverArquivo(amb.pasta / "g.bin", ""), amb.pasta / "g.bin"), kGrande);
  // The panel acknowledges everything as it arrives; an older acknowledgement never lowers it.
  amb.canal.aoEnviarBinario = [this](std::size_t n) {
    // After the n-th chunk the hook acknowledges n * 15,000 bytes, then a stale 0. The expected
    // 2,267 messages show that the later, smaller value does not shrink the window.
    fc(amb.xfers, kR, static_cast<std::int64_t>(n) * 15000);
    fc(amb.xfers, kR, 0);
  };
  teste::CapturaLog log;
  baixar(amb.real("g.bin"), 0, true, 50ms);
  EXPECT_EQ(amb.canal.binarios().size(), 2267u);  // 34,000,000 bytes in 15,000-byte chunks
  const auto textos = amb.canal.textos();
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_EQ(textos[1]["t"], "ge");
  // No give-up line, so the window never stalled long enough.
  EXPECT_TRUE(log.textos().empty());
}

TEST_F(Download, CancelarParaSemGeELiberaONumero) {
  teste::escreverArquivo(amb.pasta / "f.bin", conteudo(100000));
  amb.canal.aoEnviarBinario = [this](std::size_t n) {
    // Cancelling from inside the send hook, after the first chunk, stops the loop before a second
    // one.
    if (n == 1) cancel(amb.xfers, kR);
  };
  baixar(amb.real("f.bin"));
  EXPECT_EQ(amb.canal.binarios().size(), 1u);
  ASSERT_EQ(amb.canal.textos().size(), 1u);
  EXPECT_EQ(amb.canal.textos()[0]["t"], "gh");
  // Cancel also frees the request number, not just the data flow.
  EXPECT_FALSE(amb.xfers.achar(kR));
  // Cancelling a number without a transfer, and acknowledging one, do nothing.
  cancel(amb.xfers, kR);
  fc(amb.xfers, kR, 10);
  // The number serves a new download.
  amb.canal.aoEnviarBinario = nullptr;
  baixar(amb.real("f.bin"));
  EXPECT_EQ(amb.canal.textos().back()["t"], "ge");
}

TEST_F(Download, EnvioQueFalhaTerminaEmSilencio) {
  teste::escreverArquivo(amb.pasta / "f.bin", conteudo(100000));
  // The fake channel accepts two binary sends and fails from then on. The test expects those two,
  // gh, and no er or ge.
  amb.canal.falharBinarioDepoisDe(2);
  baixar(amb.real("f.bin"));
  EXPECT_EQ(amb.canal.binarios().size(), 2u);
  ASSERT_EQ(amb.canal.textos().size(), 1u);
  EXPECT_EQ(amb.canal.textos()[0]["t"], "gh");
  EXPECT_FALSE(amb.xfers.achar(kR));
}

TEST_F(Download, FilaDoCanalCheiaSeguraOsDados) {
  teste::escreverArquivo(amb.pasta / "f.bin", conteudo(1000000));
  // The fake channel reports a queue one message above the ceiling, so get must hold its data
  // back.
  amb.canal.fila = kTetoFilaCanal + 1;
  // get blocks while the queue is full, so it runs on its own thread. jthread joins at scope exit
  // even if an assertion returns early.
  std::jthread tarefa([this] { baixar(amb.real("f.bin")); });
  // Waits for gh so the cancel below hits a registered transfer.
  ASSERT_TRUE(amb.canal.esperarTextos(1, 10s));
  // While the queue stays above the ceiling nothing goes out, until the transfer is cancelled.
  cancel(amb.xfers, kR);
  tarefa.join();
  // Nothing was sent even after the cancel, so data waited for the queue rather than being dropped
  // into it.
  EXPECT_TRUE(amb.canal.binarios().empty());
  EXPECT_EQ(amb.canal.textos().size(), 1u);
}

TEST_F(Download, FilaQueEsvaziaLiberaOsDados) {
  teste::escreverArquivo(amb.pasta / "f.bin", conteudo(100000));
  amb.canal.fila = kTetoFilaCanal + 1;
  std::jthread tarefa([this] { baixar(amb.real("f.bin")); });
  ASSERT_TRUE(amb.canal.esperarTextos(1, 10s));
  EXPECT_TRUE(amb.canal.binarios().empty());
  // Draining the queue lets the blocked transfer go on to the end.
  amb.canal.esvaziarFila();
  // Waiting for the second text (ge) before join keeps the assertions from racing the worker
  // thread.
  ASSERT_TRUE(amb.canal.esperarTextos(2, 10s));
  tarefa.join();
  EXPECT_EQ(amb.canal.textos().back()["t"], "ge");
  // 100,000 / 15,000 gives 6 full chunks plus 10,000 bytes, so 7 messages.
  EXPECT_EQ(amb.canal.binarios().size(), 7u);  // 100,000 bytes in pieces of 15,000
}

// A download that is refused or fails before any data.
struct CasoRecusa {
  const char* nome;
  // Builds the requested path from the environment, since the temporary folder is only known at
  // run time.
  std::function<std::string(teste::AmbientePedidos&)> caminho;
  const char* motivo;  // the refusal's reason in the log; null for a failure of the system
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class DownloadRecusado : public Download, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(DownloadRecusado, ErSemDados) {
  const CasoRecusa& c = GetParam();
  // Outgoing folder inside the transfer area, where packages may be served.
  const fs::path saida = fs::path(amb.disco.areaPassagem()) / "saida";
  fs::create_directories(saida);
  fs::create_directories(amb.pasta / "negada");
  fs::create_directories(amb.pasta / "permitida");
  teste::escreverArquivo(amb.pasta / "negada" / "segredo.zip", "segredo");
  teste::escreverArquivo(saida / "pacote.txt", "texto");
  // Two links placed in the outgoing folder: one to a file under the denied folder, one to a
  // system file.
  fs::create_symlink(amb.pasta / "negada" / "segredo.zip", saida / "link.zip");
  fs::create_symlink("/etc/shadow", saida / "sombra.zip");
  // Allows only permitida and denies negada, so pacote.txt and the links are outside every allowed
  // folder.
  amb.definirPolitica(R"({"permitir":[")" + amb.real("permitida") + R"("],"negar":[")" + amb.real("negada") + R"("]})");
  const std::string p = c.caminho(amb);
  // The log is captured after setup, so only lines written by the download count.
  teste::CapturaLog log;
  baixar(p);
  EXPECT_TRUE(amb.canal.binarios().empty());
  const auto textos = amb.canal.textos();
  ASSERT_EQ(textos.size(), 1u);
  EXPECT_EQ(textos[0]["t"], "er");
  if (c.motivo) {
    // A policy refusal shows the panel the fixed refusal sentence and logs the operation, path and
    // reason.
    EXPECT_EQ(textos[0]["e"], teste::kRecusaPainel);
    EXPECT_EQ(log.textos(), std::vector<std::string>{"política: bloqueou get de \"" + p + "\": " + teste::kRecusaPainel +
                                                     " (" + c.motivo + ")"});
  } else {
    // A system failure carries some other text and writes no log line.
    EXPECT_NE(textos[0]["e"], teste::kRecusaPainel);
    EXPECT_TRUE(log.textos().empty());
  }
  EXPECT_FALSE(amb.xfers.achar(kR));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DownloadRecusado,
    ::testing::Values(
        CasoRecusa{"negada", [](auto& a) { return a.real("negada/segredo.zip"); }, "negada pela política"},
        CasoRecusa{"protegida", [](auto&) { return std::string("/etc/shadow"); }, "área protegida"},
        // Only packages of the outgoing folder pass a refusal.
        CasoRecusa{"naoEhZip", [](auto& a) { return a.disco.areaPassagem() + "/saida/pacote.txt"; },
                   "fora das pastas permitidas"},
        // A link planted in the outgoing folder is never followed.
        CasoRecusa{"linkNaSaida", [](auto& a) { return a.disco.areaPassagem() + "/saida/link.zip"; }, nullptr},
        CasoRecusa{"linkParaShadow", [](auto& a) { return a.disco.areaPassagem() + "/saida/sombra.zip"; }, nullptr},
        CasoRecusa{"pacoteInexistente", [](auto& a) { return a.disco.areaPassagem() + "/saida/nada.zip"; }, nullptr},
        CasoRecusa{"pastaNaoEhArquivo", [](auto& a) { return a.real("permitida"); }, nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Download, PacoteDeSaidaServidoMesmoForaDasPermitidas) {
  const fs::path saida = fs::path(amb.disco.areaPassagem()) / "saida";
  fs::create_directories(saida / "sub");
  teste::escreverArquivo(saida / "sub" / "pasta.zip", "PK pacote");
  // Only permitida is allowed, so the download succeeds solely because the path is an outgoing
  // package.
  amb.definirPolitica(R"({"permitir":[")" + amb.real("permitida") + R"("]})");
  // As sent, with a doubled separator and a dot: the cleaned path is what is judged a package.
  baixar(amb.disco.areaPassagem() + "//saida/./sub/pasta.zip");
  const auto textos = amb.canal.textos();
  // Prints the first reply, usually an er, when the download fails.
  ASSERT_EQ(textos.size(), 2u) << textos[0];
  EXPECT_EQ(textos[1], (json{{"t", "ge"}, {"r", kR}, {"sha", sha256("PK pacote")}}));
  EXPECT_EQ(dadosRecebidos(), "PK pacote");
}

TEST_F(Download, SaidaTrocadaPorLinkNaoServeOQueEleAponta) {
  fs::create_directories(amb.disco.areaPassagem());
  fs::create_directories(amb.pasta / "negada");
  teste::escreverArquivo(amb.pasta / "negada" / "x.zip", "segredo");
  // The outgoing folder itself is a directory link into the denied folder.
  fs::create_directory_symlink(amb.pasta / "negada", fs::path(amb.disco.areaPassagem()) / "saida");
  amb.definirPolitica(R"({"negar":[")" + amb.real("negada") + R"("]})");
  teste::CapturaLog log;
  baixar(amb.disco.areaPassagem() + "/saida/x.zip");
  EXPECT_TRUE(amb.canal.binarios().empty());
  ASSERT_EQ(amb.canal.textos().size(), 1u);
  EXPECT_EQ(amb.canal.textos()[0]["e"], teste::kRecusaPainel);
  ASSERT_EQ(log.textos().size(), 1u);
  // The reason is the deny rule, so the path was judged where the link leads and not as an
  // outgoing package.
  EXPECT_NE(log.textos()[0].find("(negada pela política)"), std::string::npos) << log.textos()[0];
}

struct CasoPacote {
  // Appended to areaPassagem(), so it starts with a separator.
  const char* relativo;  // below the transfer area
  bool pacote;
};

class EhPacoteDeSaida : public ::testing::TestWithParam<CasoPacote> {};

TEST_P(EhPacoteDeSaida, PeloTextoLimpo) {
  teste::AmbientePedidos amb;
  // Needs only the disk, no channel or policy.
  EXPECT_EQ(ehPacoteDeSaida(amb.disco, amb.disco.areaPassagem() + GetParam().relativo), GetParam().pacote);
}

// The extension must be exactly .zip, even with an empty stem (".zip" passes but "a.zipx" does
// not). "a..b.zip" is refused, and "/saida.zip", "/saidas/a.zip" and the folder itself are not
// inside saida.
INSTANTIATE_TEST_SUITE_P(Casos, EhPacoteDeSaida,
                         ::testing::Values(CasoPacote{"/saida/a.zip", true}, CasoPacote{"/saida/sub/a.zip", true},
                                           CasoPacote{"/saida/.zip", true}, CasoPacote{"/saida/a.zipx", false},
                                           CasoPacote{"/saida/a.txt", false}, CasoPacote{"/saida/a..b.zip", false},
                                           CasoPacote{"/saida.zip", false}, CasoPacote{"/saidas/a.zip", false},
                                           CasoPacote{"/saida", false}, CasoPacote{"/outra/a.zip", false}));

}  // namespace
}  // namespace quorva
