#include "files/upload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "files/transferencias.h"
#include "support/rtc/canal_gravador.h"
#include "unit/files/ambiente_envio.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::lerArquivo;
using teste::escreverArquivo;
using teste::parcialDe;
using teste::sha256;

constexpr std::string_view kAcimaDoLimite = "tamanho acima do limite permitido neste computador";
constexpr std::string_view kBloqueado = "caminho bloqueado pela política deste computador";
constexpr std::string_view kDesconhecida =
    "o computador não tem mais esta transferência aberta; envie o arquivo de novo";
constexpr std::string_view kPosicaoAlem = "pedido de envio inválido: posição além do tamanho do arquivo";
constexpr std::string_view kEnviosDemais =
    "há envios demais em andamento nesta conexão; espere um terminar ou cancele um antes de enviar outro arquivo";
constexpr std::string_view kArquivoConcluindo =
    "o envio anterior deste arquivo ainda está sendo conferido; tente de novo quando ele terminar";
constexpr std::string_view kNumeroConcluindo =
    "o envio anterior com este número ainda está sendo conferido; use outro número";

std::vector<std::uint8_t> mensagem(std::uint8_t etiqueta, std::uint32_t r, std::string_view dados) {
  std::vector<std::uint8_t> m(5 + dados.size());
  m[0] = etiqueta;
  for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<std::uint8_t>(r >> (24 - 8 * i));
  for (std::size_t i = 0; i < dados.size(); ++i) m[5 + i] = static_cast<std::uint8_t>(dados[i]);
  return m;
}

// pe as a session serves it, with the rest of it run at once instead of on a task.
void fimDeEnvio(const ContextoArquivos& c, std::uint32_t r) {
  if (auto t = putEnd(c, r)) concluirEnvio(c, r, t);
}

json er(std::uint32_t r, std::string_view e) { return {{"t", "er"}, {"r", r}, {"e", e}}; }
json pa(std::uint32_t r) { return {{"t", "pa"}, {"r", r}}; }
json pr(std::uint32_t r, std::string_view conteudo) {
  return {{"t", "pr"}, {"r", r}, {"sha", sha256(conteudo)}, {"size", conteudo.size()}};
}

class EnvioTest : public ::testing::Test {
 protected:
  teste::AmbienteEnvio amb;
  teste::CanalGravador canal;
  Transferencias xfers;
  ContextoArquivos c{canal, xfers, amb.politica, {}};
  fs::path alvo = amb.dados / "pasta" / "alvo.bin";

  void put(std::uint32_t r, const fs::path& p, std::int64_t size, std::int64_t off = 0) {
    putStart(c, r, p.string(), size, off);
  }
  void enviar(std::uint32_t r, std::string_view dados) { dadosEnvio(c, mensagem(2, r, dados)); }
  void cancelar(std::uint32_t r) {
    if (auto t = xfers.tirar(r)) t->close();
  }
  // The replies sent so far, taken off the channel's record.
  std::vector<json> respostas() {
    std::vector<json> v;
    for (const auto& t : canal.textos()) v.push_back(json::parse(t));
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(vistas_));
    vistas_ += v.size();
    return v;
  }
  std::vector<std::string> log() { return amb.log.textos(); }

 private:
  std::size_t vistas_ = 0;
};

bool temLinha(const std::vector<std::string>& linhas, std::string_view linha) {
  return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

// A new upload in messages of these sizes: the digest computed as the data arrives is the stored
// file's, and only pe puts the file in place.
class EnvioNovoTest : public EnvioTest, public ::testing::WithParamInterface<std::vector<std::size_t>> {};

TEST_P(EnvioNovoTest, GuardaOArquivoInteiroComSeuSha256) {
  std::string conteudo;
  for (std::size_t n : GetParam()) {
    std::string pedaco(n, '\0');
    for (std::size_t i = 0; i < n; ++i) pedaco[i] = static_cast<char>('a' + (conteudo.size() + i) % 23);
    conteudo += pedaco;
  }
  put(1, alvo, static_cast<std::int64_t>(conteudo.size()));
  EXPECT_EQ(respostas(), std::vector{pa(1)});
  std::size_t pos = 0;
  for (std::size_t n : GetParam()) {
    enviar(1, std::string_view(conteudo).substr(pos, n));
    pos += n;
  }
  EXPECT_FALSE(fs::exists(alvo));
  fimDeEnvio(c, 1);
  EXPECT_EQ(respostas(), std::vector{pr(1, conteudo)});
  EXPECT_EQ(lerArquivo(alvo), conteudo);
  EXPECT_FALSE(fs::exists(parcialDe(alvo)));
  EXPECT_EQ(xfers.achar(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, EnvioNovoTest,
                         ::testing::Values(std::vector<std::size_t>{},            // size 0, pe at once
                                           std::vector<std::size_t>{1, 1000, 3},  // gathered in the buffer
                                           std::vector<std::size_t>{5000, kBufferEnvio + 7, 1}));

TEST_F(EnvioTest, TamanhoDeclaradoAcimaDoLimiteERecusado) {
  amb.politicaCom(R"({"put_max_mb":1})");
  put(3, alvo, 1048577);
  EXPECT_EQ(respostas(), std::vector{er(3, kAcimaDoLimite)});
  EXPECT_TRUE(temLinha(log(), "política: put de 1048577 bytes acima do limite de 1048576"));
  EXPECT_FALSE(fs::exists(alvo.parent_path()));
  EXPECT_EQ(xfers.achar(3), nullptr);
}

TEST_F(EnvioTest, BytesAlemDoLimiteInterrompemEFicamNoArquivoLateral) {
  amb.politicaCom(R"({"put_max_mb":1})");
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, "bom");
  put(3, alvo, 1000);
  const std::string mega(1048576, 'x');
  enviar(3, mega);
  EXPECT_EQ(respostas(), std::vector{pa(3)});
  enviar(3, "y");
  EXPECT_EQ(respostas(), std::vector{er(3, kAcimaDoLimite)});
  EXPECT_TRUE(temLinha(log(), "política: envio interrompido (limite put_max_mb)"));
  EXPECT_EQ(lerArquivo(parcialDe(alvo)), mega);
  EXPECT_EQ(lerArquivo(alvo), "bom");
  EXPECT_EQ(xfers.achar(3), nullptr);
}

// An upload that ends without pe leaves the target as it was and its bytes in the side file, which
// pq measures and a put with that offset continues; the resumed pe's digest covers the whole file.
enum class Interrupcao { cancel, fimDaSessao };
void PrintTo(Interrupcao i, std::ostream* os) { *os << (i == Interrupcao::cancel ? "cancel" : "fim da sessão"); }

class EnvioInterrompidoTest : public EnvioTest, public ::testing::WithParamInterface<Interrupcao> {};

TEST_P(EnvioInterrompidoTest, AlvoIntactoEEnvioRetomavel) {
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, "conteúdo antigo e bom");
  const std::string novo = "primeira parte;segunda parte";
  put(5, alvo, static_cast<std::int64_t>(novo.size()));
  enviar(5, novo.substr(0, 15));
  if (GetParam() == Interrupcao::cancel) {
    cancelar(5);
  } else {
    xfers.fecharTodas();
  }
  enviar(5, "descartado");
  EXPECT_EQ(respostas(), std::vector{pa(5)});
  EXPECT_EQ(lerArquivo(alvo), "conteúdo antigo e bom");
  EXPECT_EQ(lerArquivo(parcialDe(alvo)), novo.substr(0, 15));

  pq(c, 6, alvo.string());
  EXPECT_EQ(respostas(), (std::vector<json>{{{"t", "pq"}, {"r", 6}, {"size", 15}}}));
  put(7, alvo, static_cast<std::int64_t>(novo.size()), 15);
  enviar(7, novo.substr(15));
  EXPECT_EQ(lerArquivo(alvo), "conteúdo antigo e bom");
  fimDeEnvio(c, 7);
  EXPECT_EQ(respostas(), (std::vector{pa(7), pr(7, novo)}));
  EXPECT_EQ(lerArquivo(alvo), novo);
  EXPECT_FALSE(fs::exists(parcialDe(alvo)));
}

INSTANTIATE_TEST_SUITE_P(Fins, EnvioInterrompidoTest, ::testing::Values(Interrupcao::cancel, Interrupcao::fimDaSessao));

TEST_F(EnvioTest, RetomadaSemArquivoLateralContinuaOAlvoAlongadoComZeros) {
  fs::create_directories(alvo.parent_path());
  const std::string cinquenta(50, 'c');
  escreverArquivo(alvo, cinquenta);
  put(2, alvo, 150, 100);
  enviar(2, std::string(50, 'd'));
  fimDeEnvio(c, 2);
  const std::string inteiro = cinquenta + std::string(50, '\0') + std::string(50, 'd');
  EXPECT_EQ(respostas(), (std::vector{pa(2), pr(2, inteiro)}));
  EXPECT_EQ(lerArquivo(alvo), inteiro);
}

TEST_F(EnvioTest, FimRepetidoOuDesconhecido) {
  put(4, alvo, 1);
  enviar(4, "z");
  fimDeEnvio(c, 4);
  fimDeEnvio(c, 4);
  EXPECT_EQ(respostas(), (std::vector{pa(4), pr(4, "z"), er(4, kDesconhecida)}));
  EXPECT_TRUE(temLinha(log(), "envio: fim recebido de uma transferência desconhecida (id 4)"));
}

// Binary messages that are not data of a live upload change nothing and get no reply; a download
// under another number is not written to.
TEST_F(EnvioTest, MensagensQueNaoSaoDadosDeEnvioSaoIgnoradas) {
  fs::create_directories(alvo.parent_path());
  escreverArquivo(amb.dados / "baixando.bin", "original");
  auto download = std::make_shared<xfer>();
  download->f = std::move(*amb.disco.abrirArquivo((amb.dados / "baixando.bin").string()));
  xfers.guardar(9, download);

  put(1, alvo, 2);
  dadosEnvio(c, mensagem(2, 1, ""));    // tag and number only
  dadosEnvio(c, mensagem(1, 1, "tt"));  // another tag
  enviar(2, "nn");                      // no transfer
  enviar(9, "dd");                      // a download
  enviar(1, "ok");
  fimDeEnvio(c, 1);
  EXPECT_EQ(respostas(), (std::vector{pa(1), pr(1, "ok")}));
  EXPECT_EQ(lerArquivo(alvo), "ok");
  EXPECT_EQ(xfers.achar(9), download);
  EXPECT_FALSE(download->cancel);

  fimDeEnvio(c, 9);
  EXPECT_EQ(respostas(), std::vector{er(9, kDesconhecida)});
  EXPECT_EQ(xfers.achar(9), download);
}

// A file whose writes fail, as on a full disk.
struct ArquivoQueFalha final : ArquivoAberto {
  Resultado<std::size_t> ler(std::span<std::uint8_t>) override { return std::size_t{0}; }
  Erro escrever(std::span<const std::uint8_t>) override { return falhou("disco cheio"); }
  Resultado<std::int64_t> tamanho() override { return std::int64_t{0}; }
  Erro definirTamanho(std::int64_t) override { return {}; }
  Erro posicionar(std::int64_t) override { return {}; }
  Resultado<std::string> caminhoFinal() override { return std::string("/cheio"); }
  Erro fechar() override { return {}; }
};

TEST_F(EnvioTest, FalhaDeGravacaoEncerraOEnvio) {
  for (std::uint32_t r : {1, 2}) {
    auto t = std::make_shared<xfer>();
    t->f = std::make_unique<ArquivoQueFalha>();
    t->capacidadeW = kBufferEnvio;
    xfers.guardar(r, t);
  }
  enviar(1, std::string(kBufferEnvio + 1, 'x'));  // larger than the buffer: written at once
  enviar(2, "cabe no buffer");
  fimDeEnvio(c, 2);
  const std::string texto = "não foi possível gravar o arquivo neste computador: disco cheio";
  EXPECT_EQ(respostas(), (std::vector{er(1, texto), er(2, texto)}));
  EXPECT_EQ(log(), std::vector<std::string>{"envio: erro ao gravar o arquivo: disco cheio"});
  EXPECT_EQ(xfers.achar(1), nullptr);
  EXPECT_EQ(xfers.achar(2), nullptr);
}

// Uploads open at once are capped, pe's finishing included; downloads do not count. The uploads open
// go on, and one that ends, by pe or cancel, leaves its place to a new one.
TEST_F(EnvioTest, EnviosAbertosAteOLimite) {
  auto alvoDe = [&](std::uint32_t r) { return amb.dados / "pasta" / ("alvo" + std::to_string(r) + ".bin"); };
  escreverArquivo(amb.dados / "baixando.bin", "original");
  auto download = std::make_shared<xfer>();
  download->f = std::move(*amb.disco.abrirArquivo((amb.dados / "baixando.bin").string()));
  xfers.guardar(100, download);

  std::vector<json> esperadas;
  for (std::uint32_t r = 1; r <= kEnviosAbertos; ++r) {
    put(r, alvoDe(r), 2);
    esperadas.push_back(pa(r));
  }
  const std::uint32_t alem = kEnviosAbertos + 1;
  put(alem, alvoDe(alem), 2);
  esperadas.push_back(er(alem, kEnviosDemais));
  // A put under a number in use replaces its upload and so takes no new place.
  put(2, alvoDe(2), 2);
  esperadas.push_back(pa(2));
  EXPECT_EQ(respostas(), esperadas);
  EXPECT_EQ(xfers.achar(alem), nullptr);
  EXPECT_FALSE(fs::exists(alvoDe(alem)));
  EXPECT_FALSE(fs::exists(parcialDe(alvoDe(alem))));

  // The open ones still take data; one being finished still holds its place.
  enviar(1, "um");
  const auto concluindo = putEnd(c, 1);
  ASSERT_TRUE(concluindo);
  put(alem, alvoDe(alem), 2);
  concluirEnvio(c, 1, concluindo);
  put(alem, alvoDe(alem), 2);
  cancelar(3);
  put(alem + 1, alvoDe(alem + 1), 2);
  put(alem + 2, alvoDe(alem + 2), 2);
  EXPECT_EQ(respostas(), (std::vector{er(alem, kEnviosDemais), pr(1, "um"), pa(alem), pa(alem + 1),
                                      er(alem + 2, kEnviosDemais)}));
  EXPECT_EQ(lerArquivo(alvoDe(1)), "um");
  EXPECT_EQ(xfers.achar(100), download);
}

// The write buffer is taken by the first data that waits in it and given back when the data is
// complete: an upload opened without data holds none.
TEST_F(EnvioTest, BufferSoEnquantoHaDadosAGuardar) {
  put(1, alvo, 10);
  const auto t = xfers.achar(1);
  ASSERT_TRUE(t);
  auto capacidade = [&] {
    std::lock_guard lk(t->mu);
    return t->w.capacity();
  };
  EXPECT_EQ(capacidade(), 0u);
  enviar(1, "abc");
  EXPECT_EQ(capacidade(), kBufferEnvio);
  ASSERT_EQ(putEnd(c, 1), t);
  EXPECT_EQ(capacidade(), 0u);
  concluirEnvio(c, 1, t);
  EXPECT_EQ(lerArquivo(alvo), "abc");

  // A message larger than the buffer goes straight to the file, without it.
  put(2, alvo, static_cast<std::int64_t>(kBufferEnvio + 1));
  const auto grande = xfers.achar(2);
  ASSERT_TRUE(grande);
  enviar(2, std::string(kBufferEnvio + 1, 'g'));
  std::lock_guard lk(grande->mu);
  EXPECT_EQ(grande->w.capacity(), 0u);
}

// A start offset beyond the declared size is refused before anything is created: it would grow a
// sparse file of any size, past the upload cap, that pe would then read back whole.
struct CasoPosicao {
  const char* nome;
  const char* politica;
  std::int64_t size;
  std::int64_t off;
  std::string_view erro;
  friend void PrintTo(const CasoPosicao& c, std::ostream* os) { *os << c.nome; }
};

class PosicaoDoEnvioTest : public EnvioTest, public ::testing::WithParamInterface<CasoPosicao> {};

TEST_P(PosicaoDoEnvioTest, RecusadaSemCriarNada) {
  amb.politicaCom(GetParam().politica);
  put(1, alvo, GetParam().size, GetParam().off);
  EXPECT_EQ(respostas(), std::vector{er(1, GetParam().erro)});
  EXPECT_FALSE(fs::exists(alvo.parent_path()));
  EXPECT_EQ(xfers.achar(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PosicaoDoEnvioTest,
    ::testing::Values(CasoPosicao{"alemDoLimite", R"({"put_max_mb":1})", 0, std::int64_t{1} << 40, kPosicaoAlem},
                      CasoPosicao{"alemDoTamanho", "{}", 10, 11, kPosicaoAlem},
                      CasoPosicao{"tamanhoEPosicaoAlemDoLimite", R"({"put_max_mb":1})", 2 << 20, 2 << 20,
                                  kAcimaDoLimite}),
    [](const auto& info) { return std::string(info.param.nome); });

// Starting at the cap is allowed; the data after it is not.
TEST_F(EnvioTest, PosicaoNoLimiteSoAceitaDadosDentroDele) {
  amb.politicaCom(R"({"put_max_mb":1})");
  put(1, alvo, 1048576, 1048576);
  enviar(1, "x");
  EXPECT_EQ(respostas(), (std::vector{pa(1), er(1, kAcimaDoLimite)}));
  EXPECT_TRUE(temLinha(log(), "política: envio interrompido (limite put_max_mb)"));
}

// Between pe and the end of its finishing (on a task, in a session), the upload keeps its number
// and its target: a put to either would write into the file being read back and moved.
TEST_F(EnvioTest, EnvioEmConclusaoGuardaNumeroEDestino) {
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, "antigo");
  put(1, alvo, 7);
  enviar(1, "abc");
  cancelar(1);
  put(2, alvo, 7, 3);
  enviar(2, "defg");
  const auto t = putEnd(c, 2);
  ASSERT_TRUE(t);
  enviar(2, "h");  // after pe: dropped
  put(2, amb.dados / "outro.bin", 1);
  put(3, alvo, 1);
  fimDeEnvio(c, 2);  // a second pe
  EXPECT_EQ(respostas(), (std::vector{pa(1), pa(2), er(2, kNumeroConcluindo), er(3, kArquivoConcluindo),
                                      er(2, kDesconhecida)}));
  EXPECT_EQ(lerArquivo(parcialDe(alvo)), "abcdefg");
  EXPECT_EQ(lerArquivo(alvo), "antigo");
  EXPECT_FALSE(fs::exists(amb.dados / "outro.bin"));

  concluirEnvio(c, 2, t);
  EXPECT_EQ(respostas(), std::vector{pr(2, "abcdefg")});
  EXPECT_EQ(lerArquivo(alvo), "abcdefg");
  EXPECT_EQ(xfers.achar(2), nullptr);
  put(2, amb.dados / "outro.bin", 1);
  put(3, alvo, 1);
  EXPECT_EQ(respostas(), (std::vector{pa(2), pa(3)}));
}

// An upload closed while it is being finished (cancel, the session's end) ends there: no reply, the
// target as it was, the side file kept for a later resume.
class EnvioEmConclusaoInterrompidoTest : public EnvioTest,
                                         public ::testing::WithParamInterface<std::tuple<Interrupcao, bool>> {};

TEST_P(EnvioEmConclusaoInterrompidoTest, NaoRespondeNemTrocaOAlvo) {
  const auto [interrupcao, retomado] = GetParam();
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, "antigo");
  if (retomado) {
    put(1, alvo, 7);
    enviar(1, "abc");
    cancelar(1);
    put(2, alvo, 7, 3);
  } else {
    put(2, alvo, 7);
    enviar(2, "abc");
  }
  enviar(2, "defg");
  const auto t = putEnd(c, 2);
  ASSERT_TRUE(t);
  if (interrupcao == Interrupcao::cancel) {
    cancelar(2);
  } else {
    xfers.fecharTodas();
  }
  concluirEnvio(c, 2, t);
  std::vector<json> esperadas{pa(2)};
  if (retomado) esperadas.insert(esperadas.begin(), pa(1));
  EXPECT_EQ(respostas(), esperadas);
  EXPECT_EQ(lerArquivo(alvo), "antigo");
  EXPECT_EQ(lerArquivo(parcialDe(alvo)), "abcdefg");
  EXPECT_EQ(xfers.achar(2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fins, EnvioEmConclusaoInterrompidoTest,
                         ::testing::Combine(::testing::Values(Interrupcao::cancel, Interrupcao::fimDaSessao),
                                            ::testing::Bool()));

TEST_F(EnvioTest, PqMedeOArquivoLateralOuOAlvo) {
  pq(c, 1, alvo.string());
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, std::string(50, 'a'));
  pq(c, 2, alvo.string());
  escreverArquivo(parcialDe(alvo), std::string(30, 'b'));
  pq(c, 3, alvo.string());
  // A side file others could have written is not the agent's: the target is what would continue.
  fs::permissions(parcialDe(alvo), fs::perms(0666));
  pq(c, 4, alvo.string());
  EXPECT_EQ(respostas(), (std::vector<json>{{{"t", "pq"}, {"r", 1}, {"size", -1}},
                                            {{"t", "pq"}, {"r", 2}, {"size", 50}},
                                            {{"t", "pq"}, {"r", 3}, {"size", 30}},
                                            {{"t", "pq"}, {"r", 4}, {"size", 50}}}));
}

struct CasoInvalido {
  std::int64_t size;
  std::int64_t off;
  friend void PrintTo(const CasoInvalido& c, std::ostream* os) { *os << "size " << c.size << ", off " << c.off; }
};

class PedidoInvalidoTest : public EnvioTest, public ::testing::WithParamInterface<CasoInvalido> {};

TEST_P(PedidoInvalidoTest, TamanhoOuPosicaoNegativosSaoRecusados) {
  put(1, alvo, GetParam().size, GetParam().off);
  EXPECT_EQ(respostas(), std::vector{er(1, "pedido de envio inválido: tamanho ou posição negativos")});
  EXPECT_FALSE(fs::exists(alvo.parent_path()));
  EXPECT_EQ(xfers.achar(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Negativos, PedidoInvalidoTest,
                         ::testing::Values(CasoInvalido{-1, 0}, CasoInvalido{10, -1}));

// The target and its side file must both be allowed for writing.
struct CasoRecusa {
  std::string politica;  // %D: the data folder
  std::string motivo;
  friend void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.politica; }
};

class RecusaEnvioTest : public EnvioTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaEnvioTest, NadaEGravado) {
  fs::create_directories(alvo.parent_path());
  escreverArquivo(alvo, "bom");
  std::string texto = GetParam().politica;
  for (auto i = texto.find("%D"); i != std::string::npos; i = texto.find("%D")) texto.replace(i, 2, amb.dados.string());
  amb.politicaCom(texto);

  put(1, alvo, 3);
  EXPECT_EQ(respostas(), std::vector{er(1, kBloqueado)});
  const std::string linha = "política: bloqueou put de \"" + alvo.string() + "\": " + std::string(kBloqueado) + " (" +
                            GetParam().motivo + ")";
  EXPECT_TRUE(temLinha(log(), linha)) << linha;
  EXPECT_EQ(lerArquivo(alvo), "bom");
  EXPECT_FALSE(fs::exists(parcialDe(alvo)));
  EXPECT_EQ(xfers.achar(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Politicas, RecusaEnvioTest,
    ::testing::Values(CasoRecusa{R"({"somente_leitura":true})", "somente leitura"},
                      CasoRecusa{R"({"negar":["%D/pasta"]})", "negada pela política"},
                      CasoRecusa{R"({"negar":["%D/pasta/.alvo.bin.quorva-parcial"]})", "negada pela política"},
                      CasoRecusa{R"({"permitir":["%D/pasta/alvo.bin"]})", "fora das pastas permitidas"}));

// The folder was opened when the upload started: swapping it for a link to another place
// afterwards changes neither where the data goes nor where pe puts the file.
TEST_F(EnvioTest, PastaTrocadaPorLinkDepoisDoInicioNaoDesviaAGravacao) {
  const fs::path fora = amb.tmp / "fora";
  fs::create_directories(fora);
  put(1, alvo, 4);
  fs::rename(alvo.parent_path(), amb.dados / "movida");
  fs::create_directory_symlink(fora, alvo.parent_path());
  enviar(1, "dado");
  fimDeEnvio(c, 1);
  EXPECT_EQ(respostas(), (std::vector{pa(1), pr(1, "dado")}));
  EXPECT_TRUE(fs::is_empty(fora));
  EXPECT_EQ(lerArquivo(amb.dados / "movida" / "alvo.bin"), "dado");
}

// A Linux disk that swaps the target's folder for a link to `fora` right after the policy asked
// for its final path, as a local user racing the check would.
struct DiscoQueTroca : teste::DiscoComRecebidos {
  fs::path pasta;
  fs::path fora;
  bool armado = true;
  Resultado<std::string> caminhoFinal(const std::string& caminho) override {
    auto r = DiscoComRecebidos::caminhoFinal(caminho);
    if (armado && caminho == pasta.string()) {
      armado = false;
      fs::rename(pasta, pasta.string() + "-original");
      fs::create_directory_symlink(fora, pasta);
    }
    return r;
  }
};

TEST(EnvioTroca, PastaTrocadaPorLinkDepoisDaVerificacaoNaoLevaAGravacaoParaFora) {
  teste::AmbienteEnvio amb;
  DiscoQueTroca disco;
  disco.real = &amb.linux;
  disco.pasta = amb.dados / "pasta";
  disco.fora = amb.tmp / "fora";
  fs::create_directories(disco.pasta);
  fs::create_directories(disco.fora);
  amb.politicaCom(R"({"permitir":[")" + amb.dados.string() + R"("]})");
  PoliticaCaminhos politica{disco, amb.sistema, amb.programa, {}};
  politica.recarregarPolitica();
  teste::CanalGravador canal;
  Transferencias xfers;
  const ContextoArquivos c{canal, xfers, politica, {}};

  putStart(c, 1, (disco.pasta / "alvo.bin").string(), 4, 0);
  ASSERT_FALSE(disco.armado);
  dadosEnvio(c, mensagem(2, 1, "dado"));
  fimDeEnvio(c, 1);
  ASSERT_EQ(canal.textos().size(), 2U);
  EXPECT_EQ(json::parse(canal.textos()[0])["t"], "er");
  EXPECT_EQ(json::parse(canal.textos()[1]), er(1, kDesconhecida));
  EXPECT_TRUE(fs::is_empty(disco.fora));
}

}  // namespace
}  // namespace quorva
