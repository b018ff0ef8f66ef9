#include "base/formato.h"

#include <cstdio>
#include <type_traits>

namespace quorva {
namespace {

std::string formaSimples(const ValorFormato& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<X, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<X, double>) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%g", x);
          return buf;
        } else {
          return std::to_string(x);
        }
      },
      v.valor());
}

}  // namespace

std::string formatarLista(std::string_view fmt, std::initializer_list<ValorFormato> valores) {
  std::string out;
  out.reserve(fmt.size() + 16 * valores.size());
  auto proximo = valores.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%' || i + 1 == fmt.size()) {
      out += fmt[i];
      continue;
    }
    std::string_view verbo = fmt.substr(i + 1, 1);
    if (fmt.substr(i + 1, 3) == ".1f") verbo = fmt.substr(i + 1, 3);
    i += verbo.size();
    if (verbo == "%") {
      out += '%';
      continue;
    }
    if (proximo == valores.end()) {
      out += "%!" + std::string(verbo) + "(MISSING)";
      continue;
    }
    const ValorFormato& v = *proximo++;
    if (verbo == ".1f") {
      const auto* d = std::get_if<double>(&v.valor());
      const auto* n = std::get_if<std::int64_t>(&v.valor());
      if (d || n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", d ? *d : static_cast<double>(*n));
        out += buf;
      } else {
        out += "%!f(" + formaSimples(v) + ")";
      }
    } else if (verbo == "d" && !std::holds_alternative<std::int64_t>(v.valor())) {
      out += "%!d(" + formaSimples(v) + ")";
    } else {
      out += formaSimples(v);  // %d with an integer, %s, %v
    }
  }
  return out;
}

}  // namespace quorva
