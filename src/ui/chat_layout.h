// Layout of the chat conversation into bubbles of wrapped lines.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/chat_msg.h"
#include "ui/chat_quebra.h"
#include "ui/geometria.h"

namespace quorva {

// Text measuring in the chat's fonts, done by the backend (pango on Linux, GDI on Windows) on the
// window's thread. Methods are not const: a backend keeps and reuses its layout objects.
class MedidorChat {
 public:
  virtual ~MedidorChat() = default;
  // Width of a stretch of message text in the message font; 0 for an empty stretch. Called many
  // times per layout (binary searches), so it should not allocate more than it must.
  virtual int largura(std::u16string_view trecho) = 0;
  // Height of "Ag" in the message font: the line height. Below 1 when it cannot be measured.
  virtual int alturaLinha() = 0;
  // The time text in the time font, laid out in a rectangle larguraRetangulo wide.
  virtual Tamanho medirHora(std::string_view hora, int larguraRetangulo) = 0;
  // Height of the sender label in the label font, wrapped in a rectangle larguraRetangulo wide.
  virtual int alturaRotulo(std::string_view quem, int larguraRetangulo) = 0;
};

// One message laid out. x and y are the bubble's corner in content coordinates (y from the top of the
// whole conversation); every character position in the window is an index into u.
struct chatItem {
  chatMsg m;
  int x = 0;
  int y = 0;
  int bw = 0;
  int bh = 0;
  int txtW = 0;  // widest line
  int txtH = 0;  // line count × line height
  std::u16string u;
  std::vector<chatLinha> lin;  // at least one
};

struct LayoutChat {
  std::vector<chatItem> itens;
  int alturaConteudo = 0;
  int alturaLinha = 0;
  // What it was made for: the painter lays out again when either differs.
  int largura = 0;
  std::size_t mensagens = 0;

  bool serve(int W, std::size_t n) const { return largura == W && mensagens == n; }
};

// Lays the messages out for the list's client width W. Bubbles are at most 78% of the width between
// the side margins, at least s(72) wide; the technician's on the left, the user's on the right.
LayoutChat chatMedir(int W, std::span<const chatMsg> mensagens, MedidorChat& medidor, int dpi);

}  // namespace quorva
