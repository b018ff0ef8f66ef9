// Word wrap of one chat message, on its UTF-16 form.
#pragma once

#include <memory>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorva {

// A borrowed width measure: the pixel width of a stretch of text in the message font, 0 for an
// empty stretch. It refers to the callable it was made from, which must outlive it; passing a
// lambda straight to a call is fine. Cheaper than std::function: no allocation, one indirect call.
class MedidaLargura {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, MedidaLargura> &&
             std::is_invocable_r_v<int, F&, std::u16string_view>)
  MedidaLargura(F&& f) {  // NOLINT(google-explicit-constructor): made at every call site
    using T = std::remove_reference_t<F>;
    if constexpr (std::is_function_v<T>) {
      alvo_.funcao = &f;
      chamar_ = [](Alvo a, std::u16string_view s) -> int { return a.funcao(s); };
    } else {
      alvo_.objeto = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
      chamar_ = [](Alvo a, std::u16string_view s) -> int { return (*static_cast<T*>(a.objeto))(s); };
    }
  }

  int operator()(std::u16string_view trecho) const { return chamar_(alvo_, trecho); }

 private:
  union Alvo {
    void* objeto;
    int (*funcao)(std::u16string_view);
  };
  Alvo alvo_{};
  int (*chamar_)(Alvo, std::u16string_view) = nullptr;
};

// One wrapped line: code units [ini, fim) of the text and the measured width. A line broken at a
// space keeps that space at its end, so a selection across the break copies the space and no line
// break; w may leave it out (see chatQuebrar).
struct chatLinha {
  int ini = 0;
  int fim = 0;
  int w = 0;
  bool operator==(const chatLinha&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const chatLinha& l) {
  return os << "[" << l.ini << "," << l.fim << ") w=" << l.w;
}

// Wraps texto into lines no wider than larguraQuebra where possible, at least one per paragraph
// (paragraphs end at LF, which belongs to no line; an empty paragraph is an empty line). A line
// takes the longest prefix that fits, found by binary search over prefix widths, and breaks after
// the last space in it; a word with no space before it is broken hard, and a character wider than
// the width still takes a line of its own. Indexes are UTF-16 code units, so a hard break may fall
// between the two halves of a surrogate pair, as the hit tests do.
std::vector<chatLinha> chatQuebrar(std::u16string_view texto, int larguraQuebra, MedidaLargura medir);

}  // namespace quorva
