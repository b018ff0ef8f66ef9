// The structure of a JSON text, read byte by byte without building anything: whether a byte lies
// inside a text (escapes included) and how deep the brackets around it nest. It lets a reader judge
// a text from a peer before a parser spends memory on it, and find where a text cut into pieces
// ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorva {

class EstruturaJson {
 public:
  // What a byte was outside texts.
  enum class Sinal { nenhum, abre, fecha, virgula };

  // Takes the next byte of the text. A closing bracket with nothing open is reported and changes
  // nothing (the parser refuses such a text).
  Sinal avancar(char c);

  // Brackets opened and not yet closed.
  std::size_t profundidade() const { return profundidade_; }

 private:
  std::size_t profundidade_ = 0;
  bool emTexto_ = false;
  bool escape_ = false;
};

// How much structure a peer's text may carry. Every value inside an array or object is either its
// first or follows a comma, so a text with at most `elementos` brackets and commas outside texts
// holds at most `elementos` + 1 values, each member's name aside.
struct LimitesJson {
  std::size_t profundidade = 0;
  std::size_t elementos = 0;
};

// Whether texto stays within the limits, judged in one pass that allocates nothing. A text that is
// not JSON may pass; the parser refuses it afterwards.
bool dentroDosLimites(std::string_view texto, const LimitesJson& limites);

}  // namespace quorva
