// Encoders against the real /usr/bin/ffmpeg (libvpx) and against children that fail.
#include "screen/ffmpeg_codificador.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/posix/processos_linux.h"
#include "screen/ffmpeg.h"
#include "screen/ffmpeg_argumentos.h"
#include "screen/rtp_vp8.h"
#include "support/captura_log.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct QuadroRecebido {
  std::vector<Bytes> pacotes;
  Relogio::time_point captura;
};

// What the track would get: each frame's packets, copied as they arrive.
class Trilha {
 public:
  void enviar(std::span<const std::span<const std::uint8_t>> pacotes, Relogio::time_point captura) {
    QuadroRecebido q{{}, captura};
    for (const auto& p : pacotes) q.pacotes.emplace_back(p.begin(), p.end());
    {
      std::lock_guard lk(mu_);
      quadros_.push_back(std::move(q));
    }
    cv_.notify_all();
  }
  // Waits up to `espera` for more than `n` frames in all; the frames so far.
  std::vector<QuadroRecebido> esperarMaisQue(std::size_t n, std::chrono::milliseconds espera) {
    std::unique_lock lk(mu_);
    cv_.wait_for(lk, espera, [&] { return quadros_.size() > n; });
    return quadros_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<QuadroRecebido> quadros_;
};

// A BGRX picture whose content moves with `n`.
struct Figura {
  int w, h;
  Bytes bytes;
  Figura(int w_, int h_) : w(w_), h(h_), bytes(static_cast<std::size_t>(w_ * h_ * 4)) {}
  ImagemTela desenhar(int n) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto* p = &bytes[static_cast<std::size_t>((y * w + x) * 4)];
        p[0] = static_cast<std::uint8_t>(x + n * 8);
        p[1] = static_cast<std::uint8_t>(y * 2);
        p[2] = static_cast<std::uint8_t>((x / 16 + y / 16 + n) % 2 ? 230 : 20);
        p[3] = 0;
      }
    return {bytes.data(), w, h, w * 4};
  }
};

std::uint16_t seq(const Bytes& p) { return static_cast<std::uint16_t>(p[2] << 8 | p[3]); }
std::uint32_t ts(const Bytes& p) {
  return std::uint32_t{p[4]} << 24 | std::uint32_t{p[5]} << 16 | std::uint32_t{p[6]} << 8 | p[7];
}

// Offers frames every 66 ms of capture time until `quantos` frames came out; the capture times of
// the frames the encoder took.
std::vector<Relogio::time_point> alimentar(Codificador& c, Figura& f, Trilha& trilha, std::size_t quantos,
                                           std::vector<QuadroRecebido>& recebidos) {
  std::vector<Relogio::time_point> aceitos;
  const auto base = Relogio::now();
  const auto limite = base + 60s;
  for (int n = 0; Relogio::now() < limite; ++n) {
    const auto captura = base + n * 66ms;
    if (c.oferecer(f.desenhar(n), captura)) aceitos.push_back(captura);
    recebidos = trilha.esperarMaisQue(quantos - 1, 30ms);
    if (recebidos.size() >= quantos) break;
  }
  return aceitos;
}

struct CodificadorReal : ::testing::Test {
  teste::PastaTemporaria pasta;
  teste::CapturaLog log;
  ProcessosLinux processos;
  Trilha trilha;
  std::unique_ptr<FonteCodificador> fonte = fonteFfmpeg(AmbienteFfmpeg{
      processos, pasta.caminho(), 2,
      [this](std::span<const std::span<const std::uint8_t>> p, Relogio::time_point c) { trilha.enviar(p, c); }, {}, {}});
};

struct CasoReal {
  int srcW, srcH, w, h;
  int imagemW, imagemH;  // what is offered: the source size, or twice it
};

void PrintTo(const CasoReal& c, std::ostream* os) {
  *os << c.imagemW << "x" << c.imagemH << " -> " << c.srcW << "x" << c.srcH << " -> " << c.w << "x" << c.h;
}

class CodificadorRealTamanhos : public CodificadorReal, public ::testing::WithParamInterface<CasoReal> {};

TEST_P(CodificadorRealTamanhos, QuadrosChegamEmPacotesVp8ComOTempoDaCaptura) {
  const auto& c = GetParam();
  ASSERT_TRUE(fonte->preparar());
  EXPECT_EQ(log.textos().back(), "vídeo VP8 disponível");
  auto r = fonte->iniciar(c.srcW, c.srcH, c.w, c.h);
  ASSERT_TRUE(r.ok()) << r;
  auto& cod = **r;
  EXPECT_EQ(cod.w(), c.w);
  EXPECT_EQ(cod.srcW(), c.srcW);

  Figura figura(c.imagemW, c.imagemH);
  std::vector<QuadroRecebido> recebidos;
  const auto aceitos = alimentar(cod, figura, trilha, 5, recebidos);
  ASSERT_GE(recebidos.size(), 5u);
  EXPECT_FALSE(cod.dead());

  // The first frame is a key frame of the encoded size.
  const Bytes& p0 = recebidos[0].pacotes.at(0);
  ASSERT_GT(p0.size(), 16u + 10u);
  EXPECT_EQ(p0[12] & 0x10, 0x10) << "S bit";
  EXPECT_EQ(p0[16] & 0x01, 0) << "key frame";
  EXPECT_EQ(p0[19], 0x9D);
  EXPECT_EQ((p0[22] | p0[23] << 8) & 0x3FFF, c.w);
  EXPECT_EQ((p0[24] | p0[25] << 8) & 0x3FFF, c.h);

  // One sequence for all packets; each frame's timestamp follows its capture time.
  std::uint16_t esperado = seq(p0);
  for (std::size_t i = 0; i < recebidos.size(); ++i) {
    const auto& q = recebidos[i];
    ASSERT_LT(i, aceitos.size());
    EXPECT_EQ(q.captura, aceitos[i]) << "frame " << i;
    for (const auto& p : q.pacotes) {
      EXPECT_LE(p.size(), kTamanhoMaximoPacoteRtp);
      EXPECT_EQ(seq(p), esperado++);
      EXPECT_EQ(ts(p), ts(q.pacotes[0]));
    }
    EXPECT_EQ(q.pacotes.back()[1] & 0x80, 0x80) << "marker on the last packet";
    const auto decorrido = std::chrono::duration_cast<std::chrono::microseconds>(q.captura - recebidos[0].captura);
    const std::int64_t ticks = decorrido.count() * 90 / 1000;
    EXPECT_NEAR(static_cast<double>(static_cast<std::uint32_t>(ts(q.pacotes[0]) - ts(p0))), static_cast<double>(ticks), 1.0);
  }

  cod.stop();
  EXPECT_TRUE(cod.dead());
  EXPECT_FALSE(cod.oferecer(figura.desenhar(0), Relogio::now()));
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, CodificadorRealTamanhos,
                         ::testing::Values(CasoReal{320, 240, 320, 240, 320, 240},
                                           // halved on the way in, then scaled by the encoder
                                           CasoReal{640, 480, 320, 240, 1280, 960}));

// Two encoders at once (a restart overlaps the old one's last frames): one sequence between them.
TEST_F(CodificadorReal, DoisCodificadoresUmaSoSequencia) {
  ASSERT_TRUE(fonte->preparar());
  auto a = fonte->iniciar(320, 240, 320, 240);
  auto b = fonte->iniciar(320, 240, 320, 240);
  ASSERT_TRUE(a.ok() && b.ok());
  Figura fa(320, 240), fb(320, 240);
  std::vector<QuadroRecebido> recebidos;
  std::thread ta([&] { std::vector<QuadroRecebido> r; alimentar(**a, fa, trilha, 6, r); });
  alimentar(**b, fb, trilha, 6, recebidos);
  ta.join();
  recebidos = trilha.esperarMaisQue(0, 0ms);
  std::vector<std::uint16_t> todos;
  for (const auto& q : recebidos)
    for (const auto& p : q.pacotes) todos.push_back(seq(p));
  ASSERT_GE(todos.size(), 6u);
  for (std::size_t i = 1; i < todos.size(); ++i) EXPECT_EQ(todos[i], static_cast<std::uint16_t>(todos[0] + i));
}

// A child that ends at once: the encoder is dead and what it said is in the agent log.
TEST(CodificadorFfmpeg, FilhoQueMorreFicaDeadEDeixaOErroNoLog) {
  teste::CapturaLog log;
  PedidoFilho pedido;
  pedido.argv = {"sh", "-c", "echo 'Unknown encoder libvpx' >&2; exit 1"};
  auto filho = ProcessosLinux{}.iniciar(pedido);
  ASSERT_TRUE(filho.ok()) << filho;
  int quadros = 0;
  CodificadorFfmpeg cod(std::move(*filho), 64, 64, 64, 64, [&](auto, auto) { ++quadros; });
  ASSERT_TRUE(log.esperarTexto("ffmpeg: Unknown encoder libvpx", 30s));
  EXPECT_TRUE(cod.dead());
  EXPECT_EQ(quadros, 0);
}

// Garbage instead of IVF: the child is killed rather than waited for.
TEST(CodificadorFfmpeg, SaidaQueNaoEIvfMataOFilho) {
  teste::CapturaLog log;
  PedidoFilho pedido;
  // The warning goes out first: once the output is judged the child is killed at once.
  pedido.argv = {"sh", "-c", "echo aviso >&2; echo 'isto nao e ivf, nem de longe, de modo algum'; exec sleep 600"};
  auto filho = ProcessosLinux{}.iniciar(pedido);
  ASSERT_TRUE(filho.ok()) << filho;
  CodificadorFfmpeg cod(std::move(*filho), 64, 64, 64, 64, [](auto, auto) {});
  ASSERT_TRUE(log.esperarTexto("ffmpeg: aviso", 30s));
  EXPECT_TRUE(cod.dead());
}

TEST(FonteFfmpeg, SemFfmpegUtilizavelOVideoFicaDesligado) {
  struct Caso {
    const char* nome;
    std::function<Resultado<std::unique_ptr<Filho>>(const PedidoFilho&)> iniciar;
    std::string linha;
  };
  const Caso casos[] = {
      {"não inicia", [](const PedidoFilho&) -> Resultado<std::unique_ptr<Filho>> {
         return Falha{"não consegui executar /usr/bin/ffmpeg: No such file or directory"};
       },
       "vídeo desativado (ffmpeg do sistema): não consegui executar /usr/bin/ffmpeg: No such file or directory"},
      {"sem libvpx",
       [](const PedidoFilho& p) {
         PedidoFilho outro = p;
         outro.argv = {"sh", "-c", "cat >/dev/null; echo 'Unknown encoder libvpx' >&2; exit 1"};
         return ProcessosLinux{}.iniciar(outro);
       },
       "vídeo desativado (ffmpeg do sistema): o ffmpeg não codificou o teste (código 1): IVF: cabeçalho incompleto: "
       "Unknown encoder libvpx"},
      {"não é VP8",
       [](const PedidoFilho& p) {
         PedidoFilho outro = p;
         // A header, then one frame whose first byte says "inter frame".
         outro.argv = {"sh", "-c",
                       "cat >/dev/null; printf 'DKIF\\0\\0 \\0VP80@\\0@\\0\\17\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\0\\0\\0\\0"
                       "\\1\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\1'"};
         return ProcessosLinux{}.iniciar(outro);
       },
       "vídeo desativado (ffmpeg do sistema): o ffmpeg não codificou o teste (código 0): o primeiro quadro não é um "
       "quadro-chave"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::CapturaLog log;
    teste::ProcessosFalsos processos;
    processos.iniciarFilho = c.iniciar;
    auto fonte = fonteFfmpeg(AmbienteFfmpeg{processos, "/opt/RadiruZizoAccess", 3, {}, {}, {}});
    EXPECT_FALSE(fonte->preparar());
    ASSERT_EQ(processos.filhosPedidos.size(), 1u);
    std::vector<std::string> argv{"/usr/bin/ffmpeg"};
    for (auto& a : argumentosCodificador(64, 64, 64, 64, 2)) argv.push_back(a);
    EXPECT_EQ(processos.filhosPedidos[0].argv, argv);
    ASSERT_FALSE(log.textos().empty());
    EXPECT_EQ(log.textos().back(), c.linha);
  }
}

}  // namespace
}  // namespace quorva
