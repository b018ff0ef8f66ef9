// How a failed JSON read is described to logs, message boxes, replies and errors.
#pragma once

#include <exception>
#include <string>

namespace quorva {

// Where and what went wrong, in this program's words: "erro de sintaxe na linha 3, coluna 20
// (byte 48): texto sem aspas de fechamento". The library's own message quotes the input around
// the fault ("last read: ..."), and that input may be a key or a password, so not one character of
// it is ever copied: the kind comes from a fixed list and the position is numbers only. Any other
// exception gets a fixed text for the same reason.
std::string descreverErroJson(const std::exception& e);

}  // namespace quorva
