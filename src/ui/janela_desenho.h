// The drawing overlay as its own thread runs it: the technician's strokes in red over the whole
// virtual screen. Everything not painted stays transparent (the backend sees to that).
#pragma once

#include <functional>
#include <vector>

#include "platform/telas.h"
#include "platform/ui.h"
#include "ui/desenho.h"

namespace quorva {

inline constexpr CorArgb corTraco = 0xFFFF0000;

class ControleDesenho : public ControleJanela {
 public:
  // The monitor area captured last, read under its own lock (production: the screen state's
  // captured rectangle). Called while the drawing lock is held: that lock always comes first.
  using Capturado = std::function<Retangulo()>;

  ControleDesenho(const Desenho& desenho, Capturado capturado);

  void aberta(JanelaAberta& janela) override;
  // One point: a filled dot of the pen's width as radius; two or more: one line through them all.
  void pintar(Pintor& pintor) override;
  void evento(const EventoUi& evento) override;
  CursorUi cursor(PontoUi) override { return CursorUi::seta; }

 private:
  const Desenho& desenho_;
  Capturado capturado_;
  JanelaAberta* janela_ = nullptr;
  std::vector<PontoUi> pontos_;  // reused: a repaint may walk a million points
};

// The overlay's options for the toolkit: it covers the virtual screen, so no size.
OpcoesJanela desenhoOpcoesJanela();

}  // namespace quorva
