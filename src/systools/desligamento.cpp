/*
 * Turns a power request into shutdown or restart, restarting for any text but exactly "shutdown",
 * and gives each its notice text.
 */
#include "systools/desligamento.h"

namespace quorva {

Desligamento desligamentoDoPedido(std::string_view a) {
  return a == "shutdown" ? Desligamento::desligar : Desligamento::reiniciar;
}

std::string_view comentarioDesligamento(Desligamento tipo) {
  return tipo == Desligamento::desligar ? "RadiruZizo: desligando a pedido do suporte"
                                        : "RadiruZizo: reiniciando a pedido do suporte";
}

}  // namespace quorva
