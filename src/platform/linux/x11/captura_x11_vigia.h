// What the capture learns from X events: screen damage (DAMAGE) and changes of the screen's layout
// (root window size, RandR monitors).
//
// It runs on its own event loop (LacoX11), so the capture thread never reads events itself. A
// query goes through the loop after every event the server sent before it, so a change that
// happened before the query began is always seen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/linux/x11/laco_x11.h"
#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/telas.h"

namespace quorva {

class VigiaTelaX11 {
 public:
  // Watches the root window of the target's default screen; nothing when the loop cannot connect.
  // Without DAMAGE on the server only the layout is watched.
  static std::unique_ptr<VigiaTelaX11> abrir(const AlvoX11& alvo);

  struct Consulta {
    // Nothing inside the rectangle changed since the previous query of the same rectangle (only
    // with DAMAGE; a query of another rectangle starts over).
    bool limpo = false;
    // Counts the layout events seen so far.
    std::uint64_t versaoLayout = 0;
  };

  // Answers for r and starts watching r afresh. Nothing when the loop ended (connection lost).
  std::optional<Consulta> consultar(const Retangulo& r);

 private:
  explicit VigiaTelaX11(std::unique_ptr<LacoX11> laco) : laco_(std::move(laco)) {}
  void instalar(ConexaoX11& c);

  std::unique_ptr<LacoX11> laco_;
  // Loop thread only.
  bool temDanos_ = false;
  std::optional<Retangulo> observado_;
  bool sujo_ = false;
  std::uint64_t versaoLayout_ = 0;
};

}  // namespace quorva
