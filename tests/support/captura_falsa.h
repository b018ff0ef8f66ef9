// A screen the test paints, and the Capturas of it that a MesaFalsa hands out: each capture crops
// the asked rectangle out of the painted picture, or answers what the test scripted.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/captura.h"
#include "support/quadros_teste.h"

namespace quorva::teste {

class TelaFalsa {
 public:
  // A virtual screen of largura × altura from (0, 0), painted with pintar(0); one monitor covering
  // it, which is also the primary display.
  TelaFalsa(int largura, int altura);

  // Repaints the whole screen with a picture that differs for each `semente`: four flat quadrants
  // and a smooth gradient band, kind to JPEG so that a decoded frame can be compared.
  void pintar(std::uint32_t semente);
  // The painted colour at (x, y): B, G, R.
  std::array<std::uint8_t, 3> cor(int x, int y) const;

  void definirMonitores(std::vector<Retangulo> monitores, Retangulo primaria);
  // The next captures answer these statuses (erro and interrompida with `erro` as their text)
  // before the picture is captured normally again.
  void roteirizar(std::vector<StatusCaptura> status, std::string erro = "falha roteirizada");
  // While set, a capture of the same rectangle as the previous one with nothing painted since
  // answers inalterada.
  void informarInalterada(bool sim);

  std::unique_ptr<Captura> criarCaptura();

  // Rectangles asked for, in order; Capturas made.
  std::vector<Retangulo> pedidos() const;
  int criadas() const;
  bool esperarPedidos(std::size_t n, std::chrono::milliseconds limite) const;
  // Waits until no Captura of this screen is left (the capture task has ended).
  bool esperarSemCapturas(std::chrono::milliseconds limite) const;

 private:
  class Falsa;
  friend class Falsa;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  int largura_;
  int altura_;
  std::vector<std::uint8_t> pixels_;  // BGRX, rows of largura_ × 4 bytes
  std::uint64_t versao_ = 0;
  std::vector<Retangulo> monitores_;
  Retangulo primaria_;
  std::deque<StatusCaptura> roteiro_;
  std::string erro_;
  bool inalterada_ = false;
  std::vector<Retangulo> pedidos_;
  int criadas_ = 0;
  int vivas_ = 0;
};

// Mean absolute difference per colour byte between a decoded frame and the rectangle r of the
// painted screen; 255 when the sizes differ.
double diferencaMedia(const ImagemDecodificada& im, const TelaFalsa& tela, const Retangulo& r);

}  // namespace quorva::teste
