/*
 * Checks the conversion between file URIs and local paths, the two clipboard file-list formats
 * built on it, and Latin-1/UTF-8 text conversion. caminhoDeUri accepts only local file URIs and
 * gives no value for any other. Each encoded path is decoded back to prove the round trip. The
 * list readers take a cap on the number of paths.
 */
#include "platform/linux/x11/uri_arquivos.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11/texto_latin1.h"

namespace quorva {
namespace {

struct CasoUri {
  std::string uri;
  std::optional<std::string> caminho;
};

class CaminhoDeUri : public ::testing::TestWithParam<CasoUri> {};

TEST_P(CaminhoDeUri, DecodificaSoArquivosLocais) { EXPECT_EQ(caminhoDeUri(GetParam().uri), GetParam().caminho); }

// Only an empty host or localhost, matched in any case, counts as local. Escapes decode in either
// hex case. A bad or short escape, or one that decodes to a NUL byte, rejects the whole URI rather
// than being kept literally.
INSTANTIATE_TEST_SUITE_P(
    Casos, CaminhoDeUri,
    ::testing::Values(CasoUri{"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
                      CasoUri{"file:///tmp/a%C3%A7%C3%A3o", "/tmp/ação"},
                      CasoUri{"file:///tmp/100%25/%231.txt", "/tmp/100%/#1.txt"},
                      CasoUri{"file:///tmp/%e2%82%ac", "/tmp/€"},
                      // What sloppy producers send unencoded is taken as it is.
                      CasoUri{"file:///tmp/a b", "/tmp/a b"},
                      CasoUri{"file://localhost/tmp/x", "/tmp/x"},
                      CasoUri{"FILE://LocalHost/tmp/x", "/tmp/x"},
                      CasoUri{"file:/tmp/x", "/tmp/x"},
                      // A fragment or query is not part of the path.
                      CasoUri{"file:///tmp/a#b", "/tmp/a"},
                      CasoUri{"file:///tmp/a?b", "/tmp/a"},
                      CasoUri{"file://outra/tmp/x", std::nullopt},
                      CasoUri{"http://localhost/tmp/x", std::nullopt},
                      CasoUri{"file:relativo/x", std::nullopt},
                      CasoUri{"file://localhost", std::nullopt},
                      CasoUri{"file:///tmp/%zz", std::nullopt},
                      CasoUri{"file:///tmp/%4", std::nullopt},
                      CasoUri{"file:///tmp/a%00b", std::nullopt},
                      CasoUri{"", std::nullopt}));

struct CasoCaminho {
  std::string caminho;
  std::string uri;
};

class UriDeArquivo : public ::testing::TestWithParam<CasoCaminho> {};

TEST_P(UriDeArquivo, CodificaEVolta) {
  EXPECT_EQ(uriDeArquivo(GetParam().caminho), GetParam().uri);
  EXPECT_EQ(caminhoDeUri(GetParam().uri), GetParam().caminho);
}

// Letters, digits, "/" and "-", "_", ".", "~" stay as they are. "%", "#", "?", control bytes and
// every byte outside ASCII are escaped with uppercase hex, whether or not they form valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Casos, UriDeArquivo,
    ::testing::Values(CasoCaminho{"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
                      CasoCaminho{"/tmp/ação/Relatório.pdf", "file:///tmp/a%C3%A7%C3%A3o/Relat%C3%B3rio.pdf"},
                      CasoCaminho{"/tmp/100%/#1?.txt", "file:///tmp/100%25/%231%3F.txt"},
                      CasoCaminho{"/tmp/a-b_c.d~e", "file:///tmp/a-b_c.d~e"},
                      CasoCaminho{"/tmp/linha\nnova\r", "file:///tmp/linha%0Anova%0D"},
                      CasoCaminho{"/tmp/\xff\x01", "file:///tmp/%FF%01"}));

// The uri-list form ends every URI with CRLF. The GNOME form starts with "copy" and joins the URIs
// with bare newlines, with no newline after the last one.
TEST(ListasDeArquivos, MontaUriListEGnome) {
  const std::vector<std::string> caminhos = {"/a b", "/c"};
  EXPECT_EQ(listaDeUris(caminhos), "file:///a%20b\r\nfile:///c\r\n");
  EXPECT_EQ(listaGnome(caminhos), "copy\nfile:///a%20b\nfile:///c");
  EXPECT_EQ(caminhosDaListaDeUris(listaDeUris(caminhos), 200), caminhos);
  EXPECT_EQ(caminhosDaListaGnome(listaGnome(caminhos), 200), caminhos);
}

TEST(ListasDeArquivos, LeUriListPulandoComentariosEOutrosLugares) {
  const std::string lista =
      "# copiados\r\nfile:///a\r\n\r\nhttp://x/y\r\n  file://localhost/b  \nfile://outra/c\r\nfile:///d";
  // Comments, blank lines, other schemes and other hosts are skipped. Surrounding spaces are
  // trimmed, a bare LF also ends a line, and the last line needs no terminator. The second
  // argument caps the count, so with 2 only /a and /b come back.
  EXPECT_EQ(caminhosDaListaDeUris(lista, 200), (std::vector<std::string>{"/a", "/b", "/d"}));
  EXPECT_EQ(caminhosDaListaDeUris(lista, 2), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_TRUE(caminhosDaListaDeUris("", 200).empty());
}

// The first line must be "copy" or "cut". The header alone gives an empty list, while input
// without it, or empty input, gives no value.
TEST(ListasDeArquivos, LeGnomeSoComCopyOuCut) {
  EXPECT_EQ(caminhosDaListaGnome("cut\nfile:///a\nfile:///b\n", 200), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(caminhosDaListaGnome("copy\r\nfile:///a\r\n", 200), (std::vector<std::string>{"/a"}));
  EXPECT_EQ(caminhosDaListaGnome("copy", 200), std::vector<std::string>{});
  EXPECT_EQ(caminhosDaListaGnome("file:///a\nfile:///b", 200), std::nullopt);
  EXPECT_EQ(caminhosDaListaGnome("", 200), std::nullopt);
}

// The second argument of latin1ParaUtf8 limits output bytes. With 4, "a" plus one two-byte é makes
// 3, and a second é would make 5, so it is dropped whole. utf8ParaLatin1 turns each character
// above U+00FF, and each malformed sequence, into a single "?".
TEST(TextoLatin1, ConverteNosDoisSentidos) {
  EXPECT_EQ(latin1ParaUtf8("caf\xe9 cr\xe8me", 100), "café crème");
  // Cut on a character boundary.
  EXPECT_EQ(latin1ParaUtf8("a\xe9\xe9", 4), "aé");
  EXPECT_EQ(utf8ParaLatin1("café crème"), "caf\xe9 cr\xe8me");
  EXPECT_EQ(utf8ParaLatin1("5 €, 𝄞"), "5 ?, ?");
  // Bytes that are not UTF-8: a stray continuation, a lead byte cut short, an invalid lead byte.
  EXPECT_EQ(utf8ParaLatin1("a\x80" "b\xe2\x82" "c\xff"), "a?b?c?");
}

}  // namespace
}  // namespace quorva
