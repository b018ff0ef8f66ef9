/*
 * Tests descreverErroJson, which turns a JSON library exception into a Portuguese text. The text
 * gives only a position and a fault kind, never the input around it. Parse errors give line,
 * column and byte; a type error and any other exception each get a fixed text. Every parse case
 * puts the fault right after a secret-looking text and checks that no piece of it comes back.
 */
#include "core/erro_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/vazamento.h"

namespace quorva {
namespace {

// Parses the text and returns the description of the exception, or "lido sem erro" when parsing
// succeeds.
std::string descreverLeitura(const std::string& texto) {
  try {
    const auto lido = nlohmann::json::parse(texto);
  } catch (const nlohmann::json::exception& e) {
    return descreverErroJson(e);
  }
  return "lido sem erro";
}

struct Caso {
  std::string texto, esperado;
};

// Every kind of fault, each right after a secret-looking text that must not come back.
TEST(DescreverErroJson, PosicaoETipoSemNadaDaEntrada) {
  const std::string segredo = "Kx7Qw9Zp4mV";
  const std::string inicio = "{\n  \"s\": \"" + segredo;  // line 2 starts with two spaces
  for (const auto& [texto, esperado] : {
           Caso{inicio, "erro de sintaxe na linha 2, coluna 20 (byte 22): texto sem aspas de fechamento"},
           Caso{inicio + "\x01\"}", "erro de sintaxe na linha 2, coluna 20 (byte 22): "
                                    "caractere de controle sem escape dentro de um texto"},
           Caso{inicio + "\xff\"}", "erro de sintaxe na linha 2, coluna 20 (byte 22): UTF-8 inválido dentro de um texto"},
           Caso{inicio + "\\q\"}", "erro de sintaxe na linha 2, coluna 21 (byte 23): escape inválido dentro de um texto"},
           Caso{inicio + "\", \"n\": -" + segredo + "}",
                "erro de sintaxe na linha 2, coluna 29 (byte 31): número mal formado"},
           Caso{inicio + "\", \"n\": " + segredo + "}",
                "erro de sintaxe na linha 2, coluna 28 (byte 30): valor desconhecido"},
           Caso{inicio + "\",", "erro de sintaxe na linha 2, coluna 22 (byte 24): fim inesperado do documento"},
           Caso{inicio + "\" \"" + segredo + "\"}",
                "erro de sintaxe na linha 2, coluna 34 (byte 36): símbolo fora do lugar"},
       }) {
    const std::string descrito = descreverLeitura(texto);
    EXPECT_EQ(descrito, esperado) << texto;
    EXPECT_EQ(teste::trechoVazado(descrito, segredo), std::nullopt) << descrito;
  }
}

TEST(DescreverErroJson, OutrasFalhasTemTextoFixo) {
  // Reading a number as a string throws the library's type error, not a parse error.
  const nlohmann::json numero = 5;
  try {
    const auto texto = numero.get<std::string>();
    ADD_FAILURE() << "um número virou texto";
  } catch (const nlohmann::json::exception& e) {
    EXPECT_EQ(descreverErroJson(e), "valor de tipo inesperado");
  }
  // An exception from outside the library gets a fixed text, so its message, here holding a
  // secret, is dropped.
  EXPECT_EQ(descreverErroJson(std::runtime_error("segredo Kx7Qw9Zp4mV")), "documento inválido");
}

}  // namespace
}  // namespace quorva
