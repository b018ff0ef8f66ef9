// Keys on one X connection through XTest: keys by keysym, and characters typed whatever the layout.
//
// A keysym found on the keyboard map is pressed on its keycode. One that is not (a character the
// layout lacks) borrows a spare keycode, one without any keysym, which is mapped to it on every
// level; a small pool of them lets presses overlap. A borrowed keycode keeps its keysym after the
// release, so repeats cost no new mapping, and is handed back empty when the pool needs it for
// another keysym or when this object goes. Handing it back only then matters: clients read a changed
// map when they process its MappingNotify, which can be well after the key event it came before, and
// a keycode emptied right after its release would make a slow client read the press as nothing.
//
// Threads: the thread of the connection only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/linux/x11/teclas_x11.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace quorva {

// Borrowed keycodes at most.
inline constexpr std::size_t kTeclasEmprestadas = 8;

class TecladoX11 {
 public:
  explicit TecladoX11(_XDisplay* d) : d_(d) {}
  // Releases the keys still held and empties the borrowed keycodes.
  ~TecladoX11();
  TecladoX11(const TecladoX11&) = delete;
  TecladoX11& operator=(const TecladoX11&) = delete;

  // The connection went away: nothing is sent to it any more, not even from the destructor.
  void abandonar() { d_ = nullptr; }

  // Presses or releases the key of a keysym. `caractere`: the keysym is a character to type, so a
  // keycode of the map is used only where it gives the keysym with the modifiers now in effect
  // (unshifted level of the active group); otherwise any level will do, as for a key.
  void tecla(SimboloX11 simbolo, bool caractere, bool desce);

 private:
  struct Emprestimo {
    std::uint8_t codigo;
    SimboloX11 simbolo;
    std::uint64_t uso;
  };

  std::uint8_t codigoPara(SimboloX11 simbolo, bool caractere);
  std::uint8_t emprestar(SimboloX11 simbolo, const std::vector<std::uint8_t>& livres);
  void mapear(std::uint8_t codigo, SimboloX11 simbolo);
  bool pressionado(std::uint8_t codigo) const;

  _XDisplay* d_;
  std::map<SimboloX11, std::uint8_t> pressionadas_;
  std::vector<Emprestimo> emprestimos_;
  std::uint64_t relogio_ = 0;
};

}  // namespace quorva
