// The carried FFmpeg: extraction beside the executable, its safe form, and the check before each
// start. The programs here are pseudo-random bytes; nothing is run.
#include "screen/extracao_ffmpeg.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <zlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/hex.h"
#include "platform/linux/posix/processos_linux.h"
#include "screen/ffmpeg.h"
#include "screen/ffmpeg_carregado.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva::teste {
ProgramaCarregado gzipCarregado();
}  // namespace quorva::teste

namespace quorva {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes programa(std::size_t n) {
  Bytes b(n);
  std::uint32_t x = 12345;
  for (auto& c : b) {
    x = x * 1103515245 + 12345;
    c = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

Bytes gzip(const Bytes& dados) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes saida(deflateBound(&z, dados.size()) + 64);
  z.next_in = const_cast<Bytef*>(dados.data());
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = saida.data();
  z.avail_out = static_cast<uInt>(saida.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

std::string sha256(std::span<const std::uint8_t> b) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(b.data(), b.size(), md);
  return hexMinusculo(md);
}

Bytes lerArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string lerTexto(const fs::path& p) {
  const auto b = lerArquivo(p);
  return std::string(b.begin(), b.end());
}

unsigned modo(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

struct Extracao : ::testing::Test {
  teste::PastaTemporaria pasta;
  teste::CapturaLog log;
  teste::ProcessosFalsos processos;
  fs::path exeDir = pasta / "RadiruZizoAccess";

  void SetUp() override {
    fs::create_directory(exeDir);
    fs::permissions(exeDir, fs::perms(0755));
  }

  bool extrair(const Bytes& gz, const std::string& sha) {
    ProgramaCodificador programa(caminhoFfmpeg(exeDir), sha);
    return extrairFfmpeg(exeDir, gz, programa);
  }

  std::unique_ptr<FonteCodificador> fonte(const Bytes& gz, const std::string& sha) {
    return fonteFfmpeg(AmbienteFfmpeg{processos, exeDir, 4, {}, gz, sha});
  }

  // The last log line's text, without its stamp.
  std::string ultimaLinha() {
    const auto t = log.textos();
    return t.empty() ? std::string() : t.back();
  }
};

TEST_F(Extracao, PrimeiraVezExtraiSegundaPula) {
  const Bytes conteudo = programa(1536 * 1024);
  const Bytes gz = gzip(conteudo);
  ASSERT_TRUE(extrair(gz, sha256(conteudo)));
  EXPECT_EQ(ultimaLinha(), "vídeo VP8 disponível (ffmpeg extraído)");
  EXPECT_TRUE(lerArquivo(exeDir / "ffmpeg.exe") == conteudo);
  EXPECT_EQ(modo(exeDir / "ffmpeg.exe"), 0755u);
  EXPECT_EQ(lerTexto(exeDir / "ffmpeg.ver"), sha256(gz).substr(0, 16));
  EXPECT_EQ(modo(exeDir / "ffmpeg.ver"), 0644u);
  EXPECT_FALSE(fs::exists(exeDir / "ffmpeg.exe.tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(exeDir), {}), 2);

  struct stat antes {};
  ASSERT_EQ(::stat((exeDir / "ffmpeg.exe").c_str(), &antes), 0);
  ASSERT_TRUE(extrair(gz, sha256(conteudo)));
  EXPECT_EQ(ultimaLinha(), "vídeo VP8 disponível");
  struct stat depois {};
  ASSERT_EQ(::stat((exeDir / "ffmpeg.exe").c_str(), &depois), 0);
  EXPECT_EQ(depois.st_ino, antes.st_ino);
  EXPECT_EQ(depois.st_ctim.tv_nsec, antes.st_ctim.tv_nsec);
}

TEST_F(Extracao, VersaoCertaMasSoUmMegaExtraiDeNovo) {
  for (const std::size_t tamanho : {std::size_t{1048576}, std::size_t{1048577}}) {
    const Bytes conteudo = programa(tamanho);
    const Bytes gz = gzip(conteudo);
    ASSERT_TRUE(extrair(gz, sha256(conteudo)));
    ASSERT_TRUE(extrair(gz, sha256(conteudo)));
    EXPECT_EQ(ultimaLinha(), tamanho == 1048576 ? "vídeo VP8 disponível (ffmpeg extraído)" : "vídeo VP8 disponível")
        << tamanho;
  }
}

// A damaged copy that ffmpeg.ver and its size call current is replaced, not kept for ever.
TEST_F(Extracao, CopiaDanificadaComVersaoCertaExtraiDeNovo) {
  const Bytes conteudo = programa(1100000);
  const Bytes gz = gzip(conteudo);
  ASSERT_TRUE(extrair(gz, sha256(conteudo)));
  {
    std::fstream a(exeDir / "ffmpeg.exe", std::ios::in | std::ios::out | std::ios::binary);
    a.seekp(5000);
    a.put('\x77');
  }
  ASSERT_TRUE(extrair(gz, sha256(conteudo)));
  EXPECT_EQ(ultimaLinha(), "vídeo VP8 disponível (ffmpeg extraído)");
  EXPECT_TRUE(lerArquivo(exeDir / "ffmpeg.exe") == conteudo);
}

TEST_F(Extracao, OutraVersaoExtraiDeNovo) {
  const Bytes velho = programa(1100000);
  ASSERT_TRUE(extrair(gzip(velho), sha256(velho)));
  Bytes novo = velho;
  novo[10] ^= 1;
  ASSERT_TRUE(extrair(gzip(novo), sha256(novo)));
  EXPECT_EQ(ultimaLinha(), "vídeo VP8 disponível (ffmpeg extraído)");
  EXPECT_TRUE(lerArquivo(exeDir / "ffmpeg.exe") == novo);
}

TEST_F(Extracao, CabecalhoGzipRuim) {
  const Bytes conteudo = programa(2000);
  const Bytes gz = gzip(conteudo);
  for (const Bytes& ruim : {Bytes{'n', 'a', 'o', ' ', 'e', ' ', 'g', 'z', 'i', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                            Bytes(gz.begin(), gz.begin() + 5)}) {
    EXPECT_FALSE(extrair(ruim, sha256(conteudo)));
    EXPECT_TRUE(ultimaLinha().starts_with("vídeo desativado (gzip): ")) << ultimaLinha();
    EXPECT_FALSE(fs::exists(exeDir / "ffmpeg.exe"));
    EXPECT_FALSE(fs::exists(exeDir / "ffmpeg.exe.tmp"));
  }
}

// Failures once the header was good: the temporary file goes, nothing is in place, video stays off.
TEST_F(Extracao, FalhasDaExtracao) {
  const Bytes conteudo = programa(300000);
  const Bytes gz = gzip(conteudo);
  struct Caso {
    const char* nome;
    std::function<void(Extracao&)> preparar;
    Bytes gz;
    std::string sha;
    std::string texto;
  };
  const fs::path dir = exeDir;
  const Caso casos[] = {
      {"pasta que não existe", [](Extracao& t) { t.exeDir = t.pasta / "nao-existe"; }, gz, sha256(conteudo),
       (pasta / "nao-existe").string() + ": No such file or directory"},
      {"pasta que o grupo altera", [](Extracao& t) { fs::permissions(t.exeDir, fs::perms(0775)); }, gz, sha256(conteudo),
       "a pasta " + dir.string() + " pode ser alterada por outras contas"},
      {"ffmpeg.exe é uma pasta com conteúdo",
       [](Extracao& t) {
         fs::create_directories(t.exeDir / "ffmpeg.exe" / "dentro");
       },
       gz, sha256(conteudo), "não consegui renomear " + (dir / "ffmpeg.exe.tmp").string() + ": Is a directory"},
      {"dados cortados", nullptr, Bytes(gz.begin(), gz.begin() + static_cast<std::ptrdiff_t>(gz.size() / 2)), sha256(conteudo),
       "dados gzip incompletos"},
      {"resumo diferente do da compilação", nullptr, gz, sha256(programa(10)),
       "o programa descomprimido não é o que a compilação registrou"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    exeDir = dir;
    fs::remove_all(exeDir);
    fs::create_directory(exeDir);
    fs::permissions(exeDir, fs::perms(0755));
    if (c.preparar) c.preparar(*this);
    EXPECT_FALSE(extrair(c.gz, c.sha));
    EXPECT_EQ(ultimaLinha(), "vídeo desativado (extração): " + c.texto);
    EXPECT_FALSE(fs::exists(dir / "ffmpeg.exe.tmp"));
    EXPECT_FALSE(fs::is_regular_file(dir / "ffmpeg.exe"));
    EXPECT_FALSE(fs::exists(dir / "ffmpeg.ver"));
  }
}

// A link planted at the temporary file's name is removed, never written through.
TEST_F(Extracao, LinkNoLugarDoTemporarioNaoESeguido) {
  const auto alvo = pasta / "alvo-de-fora";
  std::ofstream(alvo) << "intocado";
  fs::create_symlink(alvo, exeDir / "ffmpeg.exe.tmp");
  const Bytes conteudo = programa(5000);
  ASSERT_TRUE(extrair(gzip(conteudo), sha256(conteudo)));
  EXPECT_EQ(lerTexto(alvo), "intocado");
  EXPECT_TRUE(lerArquivo(exeDir / "ffmpeg.exe") == conteudo);
  EXPECT_FALSE(fs::is_symlink(exeDir / "ffmpeg.exe"));
}

// Before each start the extracted program must still be the one carried; a changed one never runs.
TEST_F(Extracao, ProgramaAlteradoNaoEIniciado) {
  const Bytes conteudo = programa(1100000);
  const Bytes gz = gzip(conteudo);
  auto f = fonte(gz, sha256(conteudo));
  ASSERT_TRUE(f->preparar());
  auto r = f->iniciar(320, 240, 320, 240);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.falha().texto, "nenhum processo filho neste teste");  // the double refuses: it got that far
  ASSERT_EQ(processos.filhosPedidos.size(), 1u);
  EXPECT_EQ(processos.filhosPedidos[0].argv[0], (exeDir / "ffmpeg.exe").string());
  EXPECT_TRUE(processos.filhosPedidos[0].prioridadeBaixa);

  const std::string alterado = "o programa " + (exeDir / "ffmpeg.exe").string() + " não é o que o agente traz";
  struct Caso {
    const char* nome;
    std::function<void()> alterar;
    std::string texto;
  };
  const Caso casos[] = {
      {"um byte a mais", [&] { std::ofstream(exeDir / "ffmpeg.exe", std::ios::app) << 'x'; }, alterado},
      {"mesmo tamanho",
       [&] {
         std::fstream a(exeDir / "ffmpeg.exe", std::ios::in | std::ios::out | std::ios::binary);
         a.seekp(100);
         a.put('\x55');
       },
       alterado},
      {"gravável pelo grupo", [&] { fs::permissions(exeDir / "ffmpeg.exe", fs::perms(0775)); },
       "o programa " + (exeDir / "ffmpeg.exe").string() + " pode ser alterado por outras contas"},
      {"pasta gravável pelos outros", [&] { fs::permissions(exeDir, fs::perms(0757)); },
       "a pasta " + exeDir.string() + " pode ser alterada por outras contas"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::permissions(exeDir, fs::perms(0755));
    fs::remove(exeDir / "ffmpeg.ver");
    ASSERT_TRUE(f->preparar());
    ASSERT_EQ(f->iniciar(320, 240, 320, 240).falha().texto, "nenhum processo filho neste teste");
    processos.filhosPedidos.clear();
    c.alterar();
    auto recusado = f->iniciar(320, 240, 320, 240);
    ASSERT_FALSE(recusado.ok());
    EXPECT_EQ(recusado.falha().texto, c.texto);
    EXPECT_TRUE(processos.filhosPedidos.empty());
  }
}

// The whole path with a real program: the system's ffmpeg carried as gzip, extracted, checked and
// started, its first frame out.
TEST_F(Extracao, ProgramaExtraidoCodificaDeVerdade) {
  const Bytes conteudo = lerArquivo("/usr/bin/ffmpeg");
  ASSERT_FALSE(conteudo.empty());
  const Bytes gz = gzip(conteudo);
  ProcessosLinux reais;
  std::mutex mu;
  std::condition_variable cv;
  int quadros = 0;
  auto f = fonteFfmpeg(AmbienteFfmpeg{reais, exeDir, 2,
                                      [&](auto, auto) {
                                        std::lock_guard lk(mu);
                                        ++quadros;
                                        cv.notify_all();
                                      },
                                      gz, sha256(conteudo)});
  ASSERT_TRUE(f->preparar());
  EXPECT_EQ(ultimaLinha(), "vídeo VP8 disponível (ffmpeg extraído)");
  auto cod = f->iniciar(64, 64, 64, 64);
  ASSERT_TRUE(cod.ok()) << cod;
  Bytes bgrx(64 * 64 * 4, 0x80);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::unique_lock lk(mu);
  while (quadros == 0 && std::chrono::steady_clock::now() < limite) {
    lk.unlock();
    (*cod)->oferecer({bgrx.data(), 64, 64, 256}, std::chrono::steady_clock::now());
    lk.lock();
    cv.wait_for(lk, std::chrono::milliseconds(50), [&] { return quadros > 0; });
  }
  EXPECT_GT(quadros, 0);
}

TEST(ProgramaCarregado, OArquivoGzipVaiNoExecutavelComOResumoDoConteudo) {
  const auto c = teste::gzipCarregado();
  const Bytes arquivo = lerArquivo(QUORVA_GZIP_CARREGADO);
  ASSERT_FALSE(arquivo.empty());
  EXPECT_TRUE(Bytes(c.gzip.begin(), c.gzip.end()) == arquivo);
  // gzip -dc carregado.gz | sha256sum
  EXPECT_EQ(c.sha256, "d469654b2e6d7e083f03dfbb3b0ce072fac95d77f417b1dec56ac634d77496fb");
}

}  // namespace
}  // namespace quorva
