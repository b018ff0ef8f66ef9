/*
 * Turns an exception from a JSON read into a short text in the program's own words. A syntax error
 * gets its kind by matching the library's message against a fixed phrase table, and its position
 * from the digits after the line and column labels. The other library exception types and
 * allocation failure get fixed texts.
 */
#include "core/erro_json.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorva {
namespace {

using Json = nlohmann::json;

// The library's phrases, mapped to ours; the first match wins, so specific phrases come first.
struct Tipo {
  std::string_view frase;
  const char* texto;
};
// Order matters: "unexpected end of input" must be tried before the bare "unexpected", which would
// otherwise match it too.
constexpr Tipo kTipos[] = {
    {"missing closing quote", "texto sem aspas de fechamento"},
    {"control character", "caractere de controle sem escape dentro de um texto"},
    {"ill-formed UTF-8", "UTF-8 inválido dentro de um texto"},
    {"invalid string", "escape inválido dentro de um texto"},
    {"invalid number", "número mal formado"},
    {"invalid literal", "valor desconhecido"},
    {"unexpected end of input", "fim inesperado do documento"},
    {"unexpected", "símbolo fora do lugar"},
};

// The number that follows the label in the library's message, if any.
std::optional<std::size_t> numeroApos(std::string_view texto, std::string_view rotulo) {
  const auto pos = texto.find(rotulo);
  if (pos == std::string_view::npos) return std::nullopt;
  std::size_t n = 0;
  bool algum = false;
  for (std::size_t i = pos + rotulo.size(); i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
    n = n * 10 + static_cast<std::size_t>(texto[i] - '0');
    algum = true;
  }
  return algum ? std::optional(n) : std::nullopt;
}

std::string descreverSintaxe(const Json::parse_error& e) {
  std::string_view mensagem(e.what());
  // Only the library's own words are searched: the input starts after "last read".
  mensagem = mensagem.substr(0, mensagem.find("last read"));
  const char* tipo = "erro de sintaxe";
  for (const Tipo& t : kTipos) {
    if (mensagem.find(t.frase) != std::string_view::npos) {
      tipo = t.texto;
      break;
    }
  }
  std::string texto = "erro de sintaxe";
  const auto linha = numeroApos(mensagem, " at line ");
  const auto coluna = numeroApos(mensagem, ", column ");
  // Line and column are used only as a pair; otherwise the byte offset is used, and a byte of 0
  // counts as no position, leaving just "erro de sintaxe: <kind>".
  if (linha && coluna) {
    texto += " na linha " + std::to_string(*linha) + ", coluna " + std::to_string(*coluna) + " (byte " +
             std::to_string(e.byte) + ")";
  } else if (e.byte != 0) {
    texto += " no byte " + std::to_string(e.byte);
  }
  return texto + ": " + tipo;
}

}  // namespace

std::string descreverErroJson(const std::exception& e) {
  // parse_error is tested first; any library exception type not listed here falls to the generic
  // text.
  if (const auto* sintaxe = dynamic_cast<const Json::parse_error*>(&e)) return descreverSintaxe(*sintaxe);
  if (dynamic_cast<const Json::out_of_range*>(&e)) return "valor fora do intervalo aceito";
  if (dynamic_cast<const Json::type_error*>(&e)) return "valor de tipo inesperado";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "memória insuficiente para ler o documento";
  return "documento inválido";
}

}  // namespace quorva
