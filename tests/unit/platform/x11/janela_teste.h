// A borderless window a test draws known pixels into, on its own connection (a separate client,
// as an application on the desktop would be).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/x11/conexao_x11.h"
#include "platform/telas.h"

namespace quorva::teste {

class JanelaTeste {
 public:
  // Maps the window over `area` and fills it with padrao(); the server has drawn it on return.
  JanelaTeste(const std::string& display, const Retangulo& area);
  ~JanelaTeste();

  // The test pattern at screen position (x, y), as 0xRRGGBB.
  static std::uint32_t padrao(std::int64_t x, std::int64_t y);

  // Paints one rectangle (screen coordinates, inside the window) in a solid colour; the server has
  // drawn it on return.
  void pintar(const Retangulo& r, std::uint32_t cor);

  ConexaoX11& conexao() { return *conexao_; }

 private:
  std::unique_ptr<ConexaoX11> conexao_;
  Retangulo area_;
  unsigned long janela_ = 0;
};

}  // namespace quorva::teste
