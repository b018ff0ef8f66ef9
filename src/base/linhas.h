// Splitting text into lines.
#pragma once

#include <string_view>

namespace quorva {

// Calls `f` with each line of `texto` in order, without its '\n'. A last line without '\n' is a
// line too; text that ends in '\n' has no empty line after it.
template <class F>
void paraCadaLinha(std::string_view texto, F&& f) {
  while (!texto.empty()) {
    const std::size_t fim = texto.find('\n');
    f(texto.substr(0, fim));
    if (fim == std::string_view::npos) return;
    texto.remove_prefix(fim + 1);
  }
}

}  // namespace quorva
