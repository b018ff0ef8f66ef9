/*
 * Turns the facility's rows into the panel's JSON items for ps, svc or dev. Columns are read by
 * name through coluna and numbers through numero, so a missing column or an unparsed number
 * becomes the empty text or 0 rather than an error. Only the dev list is reordered and cut.
 */
#include "systools/tabelas.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace quorva {
namespace {

using nlohmann::json;

std::string coluna(const LinhaTabela& l, const std::string& nome) {
  const auto it = l.find(nome);
  return it == l.end() ? std::string() : it->second;
}

// The whole text as a number of type T; 0 when it is not one.
template <class T>
T numero(std::string_view texto) {
  T v{};
  const char* fim = texto.data() + texto.size();
  const auto [p, ec] = std::from_chars(texto.data(), fim, v);
  // Parsing must use up the whole text: "12abc", an empty text or a value out of range for T all
  // give 0.
  return ec == std::errc() && p == fim ? v : T{};
}

json processo(const LinhaTabela& l) {
  std::string cpu = coluna(l, "CPU");
  // Some locales write the decimal comma ("12,5").
  if (const auto virgula = cpu.find(','); virgula != std::string::npos) cpu[virgula] = '.';
  return json{{"pid", numero<std::int64_t>(coluna(l, "Id"))},
              {"n", coluna(l, "ProcessName")},
              {"cpu", numero<double>(cpu)},
              {"mem", numero<std::int64_t>(coluna(l, "WorkingSet64")) / 1048576},
              {"ok", coluna(l, "Responding") != "False"}};
}

json servico(const LinhaTabela& l) {
  return json{{"n", coluna(l, "Name")},
              {"d", coluna(l, "DisplayName")},
              {"st", coluna(l, "State")},
              {"sm", coluna(l, "StartMode")},
              {"ec", coluna(l, "ExitCode")}};
}

json dispositivo(const LinhaTabela& l) {
  return json{{"n", coluna(l, "Name")},
              {"c", coluna(l, "PNPClass")},
              {"f", coluna(l, "Manufacturer")},
              {"s", coluna(l, "Status")},
              {"e", numero<std::int64_t>(coluna(l, "ConfigManagerErrorCode"))}};
}

}  // namespace

std::optional<TabelaSistema> tabelaDoPedido(std::string_view t) {
  if (t == "ps") return TabelaSistema::processos;
  if (t == "svc") return TabelaSistema::servicos;
  if (t == "dev") return TabelaSistema::dispositivos;
  return std::nullopt;
}

json itensDaTabela(TabelaSistema t, const std::vector<LinhaTabela>& linhas) {
  std::vector<json> itens;
  itens.reserve(linhas.size());
  for (const auto& l : linhas) {
    itens.push_back(t == TabelaSistema::processos  ? processo(l)
                    : t == TabelaSistema::servicos ? servico(l)
                                                   : dispositivo(l));
  }
  if (t == TabelaSistema::dispositivos) {
    // stable_sort keeps the facility's order among equal codes, and higher codes go first: codes
    // 0, 28, 0 become 28, 0, 0. The cut below then drops from the low end.
    std::stable_sort(itens.begin(), itens.end(),
                     [](const json& a, const json& b) { return a["e"].get<std::int64_t>() > b["e"].get<std::int64_t>(); });
    if (itens.size() > kLimiteDispositivos) itens.resize(kLimiteDispositivos);
  }
  return json(std::move(itens));
}

}  // namespace quorva
