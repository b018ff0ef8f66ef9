// deskState on X11: the calling thread's own connection to the display of the active session.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/linux/conexao_x11.h"
#include "platform/mesa.h"

namespace quorva {

class EstadoMesaX11 final : public EstadoMesa {
 public:
  void attach() override;

  // The connection of the last successful attach(); null before the first one.
  ConexaoX11* conexao() const { return conexao_.get(); }
  // Changes whenever attach() replaces the connection, so that what was built on the old one
  // (XShm segments, key mappings) is rebuilt.
  std::uint64_t geracao() const { return geracao_; }

 private:
  std::unique_ptr<ConexaoX11> conexao_;
  std::uint64_t geracao_ = 0;
};

}  // namespace quorva
