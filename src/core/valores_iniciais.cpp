/*
 * Builds the shared start-up values; declaration order makes filaEntrada and tela exist before
 * tarefaEntrada receives them.
 */
#include "core/valores_iniciais.h"

#include "core/pastas.h"

namespace quorva {

ValoresIniciais::ValoresIniciais(Plataforma& plataforma)
    : tarefaMesa(plataforma.mesa),
      pastaDados(quorva::pastaDados(plataforma.sistema)),
      tarefaEntrada(plataforma.mesa, filaEntrada, tela) {}

}  // namespace quorva
