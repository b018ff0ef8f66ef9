// The JSON reader: the input is the JSON text, deflated and sealed here. Besides the round trip, the
// streaming reader is compared with what a full parse into a document says the message must be.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "comum_fuzz.h"
#include "support/selagem_manual.h"

namespace quorva::fuzz {
namespace {

using json = nlohmann::json;

// Counts the members of the top-level object as they appear, duplicates included; the document
// keeps only the last of equal keys, so a difference means duplicates.
struct ContaMembros {
  int profundidade = 0;
  std::size_t membros = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return ++profundidade, true; }
  bool start_array(std::size_t) { return ++profundidade, true; }
  bool end_object() { return --profundidade, true; }
  bool end_array() { return --profundidade, true; }
  bool key(json::string_t&) {
    if (profundidade == 1) ++membros;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// The message a valid document must open to, or nothing when it must fail.
std::optional<Msg> esperado(const json& j) {
  if (!j.is_object()) return std::nullopt;
  Msg m;
  const std::pair<const char*, std::string*> textos[] = {{"t", &m.T},     {"from", &m.From}, {"sid", &m.Sid},
                                                         {"sdp", &m.SDP}, {"name", &m.Name}, {"pw", &m.Pw}};
  for (const auto& [chave, destino] : textos) {
    const auto it = j.find(chave);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *destino = it->get<std::string>();
  }
  if (const auto it = j.find("ts"); it != j.end() && !it->is_null()) {
    if (it->is_number_unsigned()) {
      if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      m.TS = static_cast<std::int64_t>(it->get<std::uint64_t>());
    } else if (it->is_number_integer()) {
      m.TS = it->get<std::int64_t>();
    } else {
      return std::nullopt;
    }
  }
  return m;
}

}  // namespace
}  // namespace quorva::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorva;
  const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  const std::string selado =
      teste::envelopeManual(fuzz::kChave, fuzz::kNonce, teste::deflateBruto(std::span(dados, tamanho), 1));
  auto m = open(fuzz::kChave, selado);
  if (m.ok()) fuzz::conferirIdaEVolta(*m);

  using nlohmann::json;
  const json doc = json::parse(texto.begin(), texto.end(), nullptr, false);
  if (doc.is_discarded()) {
    if (m.ok()) fuzz::falhar("abriu um JSON que não é válido");
    return 0;
  }
  fuzz::ContaMembros conta;
  json::sax_parse(texto.begin(), texto.end(), &conta);
  if (doc.is_object() && conta.membros != doc.size()) return 0;  // duplicate keys: first error wins

  const auto e = fuzz::esperado(doc);
  if (e.has_value() != m.ok()) fuzz::falhar(m.ok() ? "abriu o que devia falhar" : "falhou o que devia abrir");
  if (e && !(*e == *m)) fuzz::falhar("campos diferentes do documento");
  return 0;
}
