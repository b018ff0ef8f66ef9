/*
 * Checks the message helpers. chatLimpar trims whitespace, turns CR and CRLF into LF, replaces
 * each byte of an invalid UTF-8 sequence with U+FFFD and then cuts to 1000 code points. chatHora
 * formats a time point as local HH:MM. paraUtf16 and deUtf16 convert between UTF-8 and UTF-16 with
 * the same replacement rule.
 */
#include "ui/chat_msg.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quorva {
namespace {

// Builds n back-to-back copies of s; reserving first avoids repeated growth.
std::string repetir(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

const std::string substituto = "\xEF\xBF\xBD";  // U+FFFD

// One chatLimpar case; nome becomes the gtest case name, so it must be unique and use only
// letters, digits and underscores.
struct CasoLimpar {
  std::string nome;
  std::string entrada;
  std::string esperado;
};

// Makes gtest print the case name on failure instead of the raw byte strings.
void PrintTo(const CasoLimpar& c, std::ostream* os) { *os << c.nome; }

class ChatLimpar : public ::testing::TestWithParam<CasoLimpar> {};

TEST_P(ChatLimpar, Normaliza) { EXPECT_EQ(chatLimpar(GetParam().entrada), GetParam().esperado); }

// The cut counts characters, not bytes: 1500 one-, two- or four-byte characters all keep 1000.
// Trimming comes before the cut, so three leading spaces do not eat into the 1000. A lone CR and a
// CRLF each become one LF. The control bytes at both ends of controles_ficam are kept, not
// trimmed.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChatLimpar,
    ::testing::Values(CasoLimpar{"espacos_crlf_e_cr_final", "  a\r\nb \r", "a\nb"},
                      CasoLimpar{"cr_sozinho", "a\rb", "a\nb"},
                      CasoLimpar{"cr_cr_lf", "a\r\r\nb", "a\n\nb"},
                      CasoLimpar{"so_espacos", "  \t \r\n ", ""},
                      CasoLimpar{"vazio", "", ""},
                      CasoLimpar{"espacos_unicode", "\xC2\xA0x y\xE3\x80\x80", "x y"},
                      CasoLimpar{"controles_ficam", "\x01" "a\tb\x1b", "\x01" "a\tb\x1b"},
                      CasoLimpar{"byte_invalido", "a\xFF" "b", "a" + substituto + "b"},
                      CasoLimpar{"sequencia_cortada", "\xE2\x80", substituto + substituto},
                      CasoLimpar{"surrogate_em_utf8", "\xED\xA0\x80", substituto + substituto + substituto},
                      CasoLimpar{"1500_ascii", std::string(1500, 'a'), std::string(1000, 'a')},
                      CasoLimpar{"1500_de_dois_bytes", repetir("\xC3\xA7", 1500), repetir("\xC3\xA7", 1000)},
                      CasoLimpar{"1500_fora_do_bmp", repetir("\xF0\x9F\x98\x80", 1500), repetir("\xF0\x9F\x98\x80", 1000)},
                      CasoLimpar{"corte_depois_de_aparar", "   " + std::string(1000, 'b') + "c", std::string(1000, 'b')},
                      CasoLimpar{"1MiB", std::string(1 << 20, 'x'), std::string(1000, 'x')},
                      CasoLimpar{"1MiB_de_espacos", std::string(1 << 20, ' ') + "a" + std::string(1 << 20, '\r'), "a"},
                      CasoLimpar{"1MiB_invalido", std::string(1 << 20, '\x80'), repetir(substituto, 1000)}),
    [](const auto& info) { return info.param.nome; });

// Built with an explicit length of 3 because a literal would stop at the NUL; the NUL survives
// cleaning.
TEST(ChatLimpar, ByteNuloNoMeioFica) {
  const std::string comNulo("a\0b", 3);
  EXPECT_EQ(chatLimpar(comNulo), comNulo);
}

struct CasoHora {
  int hora, minuto;
  std::string esperado;
};

class ChatHora : public ::testing::TestWithParam<CasoHora> {};

// Builds a local time with mktime. tm_isdst = -1 lets mktime decide daylight saving, and seconds
// at 59 check that the minute is not rounded up.
TEST_P(ChatHora, HoraLocalComDoisDigitos) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = GetParam().hora;
  tm.tm_min = GetParam().minuto;
  tm.tm_sec = 59;
  tm.tm_isdst = -1;
  EXPECT_EQ(chatHora(std::chrono::system_clock::from_time_t(std::mktime(&tm))), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, ChatHora,
                         ::testing::Values(CasoHora{9, 5, "09:05"}, CasoHora{0, 0, "00:00"}, CasoHora{23, 59, "23:59"},
                                           CasoHora{13, 30, "13:30"}));

struct CasoUtf16 {
  std::string utf8;
  std::u16string utf16;
};

class Utf16 : public ::testing::TestWithParam<CasoUtf16> {};

// Each pair must convert exactly both ways, so the cases also pin the surrogate-pair form of
// four-byte characters.
TEST_P(Utf16, IdaEVolta) {
  EXPECT_EQ(paraUtf16(GetParam().utf8), GetParam().utf16);
  EXPECT_EQ(deUtf16(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Casos, Utf16,
                         ::testing::Values(CasoUtf16{"", u""}, CasoUtf16{"abc", u"abc"},
                                           CasoUtf16{"ol\xC3\xA1", u"ol\u00E1"},
                                           CasoUtf16{"a\xF0\x9F\x98\x80" "b", u"a\xD83D\xDE00" "b"},
                                           CasoUtf16{"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                                           CasoUtf16{"\xE2\x82\xAC", u"\u20AC"}));

// Lone surrogate halves each become one replacement. In the last case the stray high half is
// replaced and the complete pair after it still converts.
TEST(Utf16, InvalidosViramSubstituto) {
  EXPECT_EQ(paraUtf16("a\xFF"), u"a\uFFFD");
  EXPECT_EQ(deUtf16(u"\xD83D"), substituto);          // high half alone
  EXPECT_EQ(deUtf16(u"\xDE00x"), substituto + "x");   // low half alone
  EXPECT_EQ(deUtf16(u"\xD83D\xD83D\xDE00"), substituto + "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quorva
