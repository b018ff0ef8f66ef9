// printf-style formatting of log texts: %d, %s, %v, %q, %.1f and %%.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quorva {

// One value to format.
class ValorFormato {
 public:
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  ValorFormato(I i) : v_(static_cast<std::int64_t>(i)) {}  // NOLINT(google-explicit-constructor)
  ValorFormato(bool b) : v_(b) {}                         // NOLINT(google-explicit-constructor)
  ValorFormato(double d) : v_(d) {}                       // NOLINT(google-explicit-constructor)
  ValorFormato(std::string_view s) : v_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  ValorFormato(const char* s) : v_(std::string(s)) {}       // NOLINT(google-explicit-constructor)
  ValorFormato(const std::string& s) : v_(s) {}             // NOLINT(google-explicit-constructor)

  const std::variant<std::int64_t, bool, double, std::string>& valor() const { return v_; }

 private:
  std::variant<std::int64_t, bool, double, std::string> v_;
};

// Fills fmt with the values in order. %v is a value's plain form (true/false, decimal, text); %q
// is that form quoted (see citar).
// A placeholder without a value or of the wrong kind is written as "%!d(MISSING)"-style markers,
// never an error.
std::string formatarLista(std::string_view fmt, std::initializer_list<ValorFormato> valores);

// texto in double quotes, with backslash, double quote, control characters and bytes that are not
// UTF-8 escaped (\n, \t, \", \\, \xNN, \u0085 for the C1 controls); other UTF-8 is kept as is.
std::string citar(std::string_view texto);

template <class... A>
std::string formatar(std::string_view fmt, const A&... a) {
  return formatarLista(fmt, {ValorFormato(a)...});
}

}  // namespace quorva
