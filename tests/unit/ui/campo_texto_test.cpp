/*
 * Checks a single-line text field's editing rules through parameterised cases. Each case starts
 * from "abcdé" typed into a field capped at 8, applies its edits, then compares the text, the
 * caret position and the selected text. Caret positions and the cap count characters, not bytes: é
 * counts as one. A separate test checks the field's blank detection.
 */
#include "ui/campo_texto.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorva {
namespace {

// One case: its name, which also names the generated test, then the edits, and the expected text,
// caret and selection.
struct CasoCampo {
  const char* nome;
  std::function<void(CampoTexto&)> editar;  // starts from "abcdé" with the caret at the end
  std::string texto;
  std::size_t cursor;
  std::string selecao;
};

class EdicaoCampo : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(EdicaoCampo, Resultado) {
  const CasoCampo& c = GetParam();
  // A cap of 8 characters. "abcdéxyz" is 8 characters but 9 bytes.
  CampoTexto campo(8);
  campo.inserir("abcdé");
  c.editar(campo);
  EXPECT_EQ(campo.texto(), c.texto);
  EXPECT_EQ(campo.cursor(), c.cursor);
  EXPECT_EQ(campo.selecao(), c.selecao);
}

// Traced from caret 5 on "abcdé": inserting "xyzw" keeps 3 characters to reach the cap. Once full,
// "q" is dropped and the caret stays at 0. Tab, newline and escape are dropped on insert. Paste
// keeps only the text before the first line break. A plain arrow collapses a selection to its near
// end.
INSTANTIATE_TEST_SUITE_P(
    Casos, EdicaoCampo,
    ::testing::Values(
        CasoCampo{"Backspace", [](CampoTexto& c) { c.apagarAntes(); }, "abcd", 4, ""},
        CasoCampo{"DeleteNoFimNada", [](CampoTexto& c) { c.apagarDepois(); }, "abcdé", 5, ""},
        CasoCampo{"DeleteNoInicio", [](CampoTexto& c) { c.inicio(false); c.apagarDepois(); }, "bcdé", 0, ""},
        CasoCampo{"ShiftEsquerdaSeleciona", [](CampoTexto& c) { c.esquerda(true); c.esquerda(true); }, "abcdé", 3, "dé"},
        CasoCampo{"EsquerdaRecolheAoInicio", [](CampoTexto& c) { c.esquerda(true); c.esquerda(true); c.esquerda(false); }, "abcdé", 3, ""},
        CasoCampo{"DireitaRecolheAoFim", [](CampoTexto& c) { c.inicio(false); c.direita(true); c.direita(false); }, "abcdé", 1, ""},
        CasoCampo{"ShiftHome", [](CampoTexto& c) { c.esquerda(false); c.inicio(true); }, "abcdé", 0, "abcd"},
        CasoCampo{"DigitarSubstituiSelecao", [](CampoTexto& c) { c.selecionarTudo(); c.inserir("x"); }, "x", 1, ""},
        CasoCampo{"ControlesDescartados", [](CampoTexto& c) { c.inserir("\t1\n2\x1b"); }, "abcdé12", 7, ""},
        CasoCampo{"LimiteCorta", [](CampoTexto& c) { c.inserir("xyzw"); }, "abcdéxyz", 8, ""},
        CasoCampo{"LimiteCheioNadaEntra", [](CampoTexto& c) { c.inserir("xyz"); c.inicio(false); c.inserir("q"); }, "abcdéxyz", 0, ""},
        CasoCampo{"ColarSoAPrimeiraLinha", [](CampoTexto& c) { c.colar("12\r\n34"); }, "abcdé12", 7, ""},
        CasoCampo{"BackspaceApagaSelecao", [](CampoTexto& c) { c.inicio(false); c.direita(true); c.direita(true); c.apagarAntes(); }, "cdé", 0, ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// Spaces plus a no-break space (C2 A0) still count as blank. One visible character makes the field
// not blank.
TEST(CampoTexto, EmBranco) {
  CampoTexto c;
  EXPECT_TRUE(c.emBranco());
  c.inserir("  \xC2\xA0");
  EXPECT_TRUE(c.emBranco());
  c.inserir("a");
  EXPECT_FALSE(c.emBranco());
}

}  // namespace
}  // namespace quorva
