/*
 * Feeds hand-built IVF streams to LeitorIvf through a read callback. It checks the frames the
 * reader yields and the error text, if any, that ends each stream. Every case is replayed with
 * reads of 1, 7 and 65536 bytes, so the reader must assemble file headers, frame headers and frame
 * bodies across partial reads. A separate test covers a custom frame-size limit and a read
 * callback that fails.
 */
#include "screen/ivf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v as four little-endian bytes, low byte first.
void mais32le(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds a 32-byte file header: the 4-byte signature, the fixed bytes after it, then zero padding
// up to 32. Only the signature differs between cases.
Bytes cabecalho(const char* assinatura = "DKIF") {
  Bytes b(assinatura, assinatura + 4);
  b.insert(b.end(), {0, 0, 32, 0, 'V', 'P', '8', '0', 0x40, 0x01, 0xF0, 0x00, 15, 0, 0, 0, 1, 0, 0, 0});
  b.resize(32, 0);
  return b;
}

// The content depends on the seed, so frames built with different seeds differ byte by byte.
Bytes quadro(std::size_t n, std::uint8_t semente) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(semente + i * 13);
  return b;
}

// A frame header claiming `tamanho` bytes, and then those bytes (or fewer, for a cut stream).
void maisQuadro(Bytes& b, std::uint32_t tamanho, const Bytes& conteudo) {
  mais32le(b, tamanho);
  b.insert(b.end(), {9, 8, 7, 6, 5, 4, 3, 2});  // presentation time, ignored
  b.insert(b.end(), conteudo.begin(), conteudo.end());
}

struct Caso {
  std::string nome;
  Bytes fluxo;
  std::vector<Bytes> quadros;  // frames read before the end or the error
  std::string fim;             // "" for a clean end, otherwise the error's text
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

std::vector<Caso> casos() {
  std::vector<Caso> v;
  const Bytes a = quadro(5, 1), b = quadro(3000, 2), c = quadro(1, 3);
  {
    Bytes f = cabecalho();
    maisQuadro(f, 5, a);
    maisQuadro(f, 3000, b);
    // A zero-length frame comes back as an empty frame, not as the end of the stream.
    maisQuadro(f, 0, {});
    maisQuadro(f, 1, c);
    v.push_back({"tres quadros e um vazio", f, {a, b, {}, c}, ""});
  }
  // A header followed by nothing ends cleanly. A stream with no header at all is an error.
  v.push_back({"so o cabecalho", cabecalho(), {}, ""});
  v.push_back({"vazio", {}, {}, "IVF: cabeçalho incompleto"});
  {
    Bytes f = cabecalho();
    f.resize(20);
    v.push_back({"cabecalho cortado", f, {}, "IVF: cabeçalho incompleto"});
  }
  v.push_back({"assinatura errada", cabecalho("RIFF"), {}, "IVF: assinatura inválida"});
  {
    Bytes f = cabecalho();
    maisQuadro(f, 5, a);
    // Appends only 5 of the 12 frame-header bytes, so frame a is returned before the reader fails
    // on the partial header.
    f.insert(f.end(), {5, 0, 0, 0, 1});
    v.push_back({"cabecalho de quadro cortado", f, {a}, "IVF: cabeçalho de quadro incompleto"});
  }
  {
    Bytes f = cabecalho();
    // The body is one byte short of the 3000 the header declares, so no frame is returned.
    maisQuadro(f, 3000, Bytes(b.begin(), b.begin() + 2999));
    v.push_back({"quadro cortado", f, {}, "IVF: quadro incompleto"});
  }
  {
    Bytes f = cabecalho();
    // The error mentions the size even though 5 bytes of content follow. This shows the size is
    // checked before the body is read.
    maisQuadro(f, 0xFFFFFFFFu, a);
    v.push_back({"tamanho absurdo", f, {}, "IVF: quadro de 4294967295 bytes, acima do limite"});
  }
  {
    Bytes f = cabecalho();
    // Going by the case name, the default limit is 16 * 1024 * 1024 bytes, and one byte more is
    // refused.
    maisQuadro(f, 16 * 1024 * 1024 + 1, a);
    v.push_back({"um byte acima do limite", f, {}, "IVF: quadro de 16777217 bytes, acima do limite"});
  }
  return v;
}

// Runs one stream through the reader, handing out at most `pedaco` bytes per read.
void conferir(const Caso& c, std::size_t pedaco) {
  std::size_t pos = 0;
  LeitorIvf leitor([&](std::span<std::uint8_t> destino) -> Resultado<std::size_t> {
    // Each read hands back the smallest of the space requested, the chunk size and what is left in
    // the stream. Once the stream is consumed it returns 0, and the clean-end cases show the
    // reader takes this as the end.
    const std::size_t n = std::min({destino.size(), pedaco, c.fluxo.size() - pos});
    std::copy_n(c.fluxo.begin() + static_cast<std::ptrdiff_t>(pos), n, destino.begin());
    pos += n;
    return n;
  });
  std::vector<Bytes> lidos;
  std::string fim;
  // A set error from lerCabecalho means the stream failed before any frame was read.
  if (auto e = leitor.lerCabecalho()) {
    fim = e->texto;
  } else {
    for (;;) {
      auto q = leitor.proximo();
      // proximo yields one of three things: a failure, an empty optional at a clean end, or a span
      // over the next frame.
      if (!q) {
        fim = q.falha().texto;
        break;
      }
      if (!*q) break;
      lidos.emplace_back((*q)->begin(), (*q)->end());
    }
  }
  EXPECT_EQ(lidos, c.quadros) << "pedaços de " << pedaco;
  EXPECT_EQ(fim, c.fim) << "pedaços de " << pedaco;
}

class FluxoIvf : public ::testing::TestWithParam<Caso> {};

TEST_P(FluxoIvf, QuadrosEFim) {
  for (const std::size_t pedaco : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) conferir(GetParam(), pedaco);
}

INSTANTIATE_TEST_SUITE_P(Fluxos, FluxoIvf, ::testing::ValuesIn(casos()));

TEST(LeitorIvf, QuadroNoLimiteELeitorQueFalha) {
  Bytes f = cabecalho();
  maisQuadro(f, 8, quadro(8, 4));
  maisQuadro(f, 9, quadro(9, 5));
  std::size_t pos = 0;
  bool falhar = false;
  LeitorIvf leitor(
      [&](std::span<std::uint8_t> destino) -> Resultado<std::size_t> {
        if (falhar) return Falha{"ler do processo filho: Input/output error"};
        const std::size_t n = std::min(destino.size(), f.size() - pos);
        std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(pos), n, destino.begin());
        pos += n;
        return n;
      },
      8);
  ASSERT_EQ(leitor.lerCabecalho(), Erro{});
  auto q = leitor.proximo();
  ASSERT_TRUE(q.ok() && *q);
  EXPECT_EQ((*q)->size(), 8u);
  auto acima = leitor.proximo();
  ASSERT_FALSE(acima.ok());
  EXPECT_EQ(acima.falha().texto, "IVF: quadro de 9 bytes, acima do limite");
  // After the limit error the reader still calls the callback, and the callback's own error text
  // is passed back unchanged.
  falhar = true;
  auto erro = leitor.proximo();
  ASSERT_FALSE(erro.ok());
  EXPECT_EQ(erro.falha().texto, "ler do processo filho: Input/output error");
}

}  // namespace
}  // namespace quorva
