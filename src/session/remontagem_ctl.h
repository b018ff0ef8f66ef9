// The control channel's texts, joined back from their pieces.
//
// Every control text is one JSON object. One longer than a data channel message (65,536 bytes)
// arrives as consecutive pieces: the console cuts it into messages of at most 65,536 bytes between
// code points, so each piece but the last has at least 65,533 bytes; and webrtcbin hands a longer
// single message over in pieces of 65,536 bytes or more. Nothing marks the last piece, but no proper
// prefix of a JSON object closes that object: a piece of 65,533 bytes or more that leaves the text
// inside its outer object or array is held and joined with what follows, until a shorter piece or
// one that closes the object. A shorter message, or one that closes its object, is served at once,
// so two ordinary messages are never joined and a complete one is never held.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/estrutura_json.h"

namespace quorva {

class RemontagemCtl {
 public:
  using Servir = std::function<void(std::string_view)>;

  // Takes the channel's next text message; calls `servir` once for each text it completes: the
  // message itself, or the held text joined with it. A text that grows beyond 8 MiB is dropped with
  // a log line, and so are its remaining pieces. Messages of one channel, one at a time.
  void receber(std::string_view mensagem, const Servir& servir);

 private:
  // Where a JSON text stands after the bytes seen so far: the nesting of its outer value.
  struct Estrutura {
    enum class Inicio { nada, estrutura, outro } inicio = Inicio::nada;
    EstruturaJson json;

    void avancar(std::string_view bytes);
    // The outer object or array was opened and is not closed yet.
    bool aberta() const { return inicio == Inicio::estrutura && json.profundidade() > 0; }
  };

  std::string pendente_;
  Estrutura estrutura_;  // of the text being held or dropped
  bool descartando_ = false;
};

}  // namespace quorva
