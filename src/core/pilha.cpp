/*
 * Captures the current call stack with backtrace and formats it as numbered frames, turning
 * mangled C++ names into readable ones where the symbol text allows it.
 */
#include "core/pilha.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace quorva {
namespace {

constexpr int kMaxQuadros = 128;

struct LiberarC {
  void operator()(void* p) const { std::free(p); }
};

// "bin(_ZN6quorva1fEv+0x1a) [0x...]" with the mangled name replaced by its readable form.
std::string legivel(std::string_view linha) {
  const auto abre = linha.find('(');
  const auto mais = linha.find('+', abre == std::string_view::npos ? 0 : abre);
  // No parenthesis, no '+', or nothing between them ("bin(+0x1a)") leaves the line as it is.
  if (abre == std::string_view::npos || mais == std::string_view::npos || mais == abre + 1) {
    return std::string(linha);
  }
  const std::string simbolo(linha.substr(abre + 1, mais - abre - 1));
  int estado = 0;
  std::unique_ptr<char, LiberarC> nome(abi::__cxa_demangle(simbolo.c_str(), nullptr, nullptr, &estado));
  // A nonzero status means the name could not be demangled, as with a plain C function, so the raw
  // line is kept.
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
  std::unique_ptr<char*, LiberarC> nomes(::backtrace_symbols(quadros, n));
  std::string s;
  // i starts at pular + 1 so that pilhaAtual's own frame is dropped too; k numbers the kept frames
  // from #0.
  for (int i = pular + 1, k = 0; i < n; ++i, ++k) {
    if (!s.empty()) s += '\n';
    s += '#';
    s += std::to_string(k);
    s += ' ';
    s += nomes ? legivel(nomes.get()[i]) : std::string("?");
  }
  return s;
}

// The first backtrace call may load support code and allocate; making that call once, early, keeps
// it out of a later call made during a fault.
void prepararPilha() {
  void* quadro[1];
  ::backtrace(quadro, 1);
}

}  // namespace quorva
