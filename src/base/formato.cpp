#include "base/formato.h"

#include <cstdio>
#include <type_traits>

#include "base/utf8.h"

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

std::string citar(std::string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < texto.size();) {
    const CodePoint cp = lerCodePoint(texto, i);
    const auto byte = static_cast<unsigned char>(texto[i]);
    i += cp.tamanho;
    switch (cp.valido ? cp.valor : U'\uFFFD') {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\a': out += "\\a"; continue;
      case U'\b': out += "\\b"; continue;
      case U'\f': out += "\\f"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\v': out += "\\v"; continue;
      default: break;
    }
    if (!cp.valido || cp.valor < 0x20 || cp.valor == 0x7F) {
      out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    } else if (cp.valor >= 0x80 && cp.valor < 0xA0) {
      out.append("\\u00").append(1, kHex[cp.valor >> 4]).append(1, kHex[cp.valor & 0xF]);
    } else {
      out.append(texto.substr(i - cp.tamanho, cp.tamanho));
    }
  }
  return out + "\"";
}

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
    } else if (verbo == "q") {
      out += citar(formaSimples(v));
    } else if (verbo == "d" && !std::holds_alternative<std::int64_t>(v.valor())) {
      out += "%!d(" + formaSimples(v) + ")";
    } else {
      out += formaSimples(v);  // %d with an integer, %s, %v
    }
  }
  return out;
}

}  // namespace quorva
