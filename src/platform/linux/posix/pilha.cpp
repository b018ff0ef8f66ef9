/*
 * Builds a readable call stack of the current thread. backtrace collects up to kMaxQuadros return
 * addresses, backtrace_symbols turns them into text lines, and legivel replaces each mangled C++
 * name with its demangled form.
 */
#include "platform/pilha.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <string_view>

#include "base/posse.h"

namespace quorva {
namespace {

constexpr int kMaxQuadros = 128;

// What backtrace_symbols and __cxa_demangle allocate goes back with free().
void liberar(void* p) { std::free(p); }

// "bin(_ZN6quorva1fEv+0x1a) [0x...]" with the mangled name replaced by its readable form.
std::string legivel(std::string_view linha) {
  const auto abre = linha.find('(');
  const auto mais = linha.find('+', abre == std::string_view::npos ? 0 : abre);
  // A line with no "(", no "+" after it, or nothing between the two, as in "bin(+0x1a)", has no
  // symbol and is kept as it is.
  if (abre == std::string_view::npos || mais == std::string_view::npos || mais == abre + 1) {
    return std::string(linha);
  }
  const std::string simbolo(linha.substr(abre + 1, mais - abre - 1));
  int estado = 0;
  PosseC<char, liberar> nome(abi::__cxa_demangle(simbolo.c_str(), nullptr, nullptr, &estado));
  // A non-zero state means the symbol is not a mangled C++ name, such as a C function, and the
  // line is kept unchanged.
  if (estado != 0 || !nome) return std::string(linha);
  std::string s(linha.substr(0, abre + 1));
  s += nome.get();
  s += linha.substr(mais);
  return s;
}

}  // namespace

std::string pilhaAtual(int pular) {
  void* quadros[kMaxQuadros];
  const int n = ::backtrace(quadros, kMaxQuadros);
  PosseC<char*, liberar> nomes(::backtrace_symbols(quadros, n));
  std::string s;
  // Frame 0 is pilhaAtual itself, so counting starts at pular + 1, and k renumbers the kept frames
  // from #0.
  for (int i = pular + 1, k = 0; i < n; ++i, ++k) {
    if (!s.empty()) s += '\n';
    s += '#';
    s += std::to_string(k);
    s += ' ';
    // When backtrace_symbols fails, each frame is shown as "?".
    s += nomes ? legivel(nomes.get()[i]) : std::string("?");
  }
  return s;
}

// One early call does whatever setup backtrace needs on its first use, so later calls of
// pilhaAtual find it done.
void prepararPilha() {
  void* quadro[1];
  ::backtrace(quadro, 1);
}

}  // namespace quorva
