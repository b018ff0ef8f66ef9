#include "core/valores_iniciais.h"

#include "core/pastas.h"

namespace quorva {

ValoresIniciais::ValoresIniciais(Sistema& sistema) : pastaDados(quorva::pastaDados(sistema)) {}

}  // namespace quorva
