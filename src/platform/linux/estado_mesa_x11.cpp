/*
 * attach keeps a live connection; otherwise it opens $DISPLAY and, on success only, replaces the
 * connection and bumps the generation.
 */
#include "platform/linux/estado_mesa_x11.h"

namespace quorva {

void EstadoMesaX11::attach() {
  if (conexao_ && !conexao_->perdida()) return;
  auto nova = ConexaoX11::abrir({});
  if (!nova) return;
  conexao_ = std::move(nova);
  ++geracao_;
}

}  // namespace quorva
