// The agent's own windows (chat, drawing overlay, and later the setup and connection windows).
//
// The core describes a window with a ControleJanela: it paints through a Pintor, measures text
// through a Medidor and reacts to the person's input. The backend owns everything else: the
// window's own thread and event loop, the toolkit, the display.
//   Windows: a thread per window with its message loop, GDI/GDI+ painting into a memory bitmap,
//   PostMessageW for work handed to the window.
//   Linux: a thread per window with its own X connection to the display the desktop task is
//   attached to (the logon screen included), cairo and pango painting into an off-screen surface
//   copied in one step. When the desktop moves to another display the window is made again there;
//   its ControleJanela, and so its state, stays.
//
// Threads: abrir() may be called from any thread. A ControleJanela is called only on its window's
// thread, one call at a time, and so is the JanelaAberta handed to it. A FioJanela may be used from
// any thread; what it posts runs on the window's thread in the order posted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorva {

// Colour as 0xAARRGGBB; alpha 0xFF is opaque.
using CorArgb = std::uint32_t;

struct PontoUi {
  int x = 0;
  int y = 0;
  bool operator==(const PontoUi&) const = default;
};

struct TamanhoUi {
  int w = 0;
  int h = 0;
  bool operator==(const TamanhoUi&) const = default;
};

// x, y is the top-left corner; w and h the size in pixels.
struct RetanguloUi {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const RetanguloUi&) const = default;
};

// The UI font family ("Segoe UI" on Windows; on Linux fontconfig's match for it) at a size in
// points and a weight (400 regular, 600 semibold, 700 bold), scaled with the window's DPI.
struct FonteUi {
  int pontos = 10;
  int peso = 400;
  bool operator==(const FonteUi&) const = default;
};

// Text measured in a font: widths in pixels, UTF-8 in. Measures of the same font and text are
// equal everywhere in the window, painting included.
class Medidor {
 public:
  virtual ~Medidor() = default;
  // Advance width of the text on one line (no wrapping; a line break is measured as a character).
  virtual int largura(const FonteUi& fonte, std::string_view texto) = 0;
  // Width and height of the text's ink-free box as one line: height is the font's line height.
  virtual TamanhoUi medir(const FonteUi& fonte, std::string_view texto) = 0;
};

// Painting of one frame, in window pixels from the top-left corner of the client area. Everything
// is drawn over what was drawn before, anti-aliased where the shape is not axis-aligned.
class Pintor {
 public:
  virtual ~Pintor() = default;
  virtual void retangulo(const RetanguloUi& r, CorArgb cor) = 0;
  // The ellipse inscribed in r, filled.
  virtual void elipse(const RetanguloUi& r, CorArgb cor) = 0;
  // A filled polygon (even-odd rule).
  virtual void poligono(std::span<const PontoUi> pontos, CorArgb cor) = 0;
  // An open line through the points, `largura` pixels wide, round joins.
  virtual void polilinha(std::span<const PontoUi> pontos, int largura, CorArgb cor) = 0;
  // One line of text whose top-left corner is `origem` (top of the line box, not the baseline).
  virtual void texto(PontoUi origem, std::string_view texto, const FonteUi& fonte, CorArgb cor) = 0;
  // Restricts what follows to r, until the next recorte() or semRecorte().
  virtual void recorte(const RetanguloUi& r) = 0;
  virtual void semRecorte() = 0;
};

enum class CursorUi { seta, mao, texto };

// Keys the windows act on; letters and other characters arrive as texto events.
enum class TeclaUi { outra, enter, escape, tab, backspace, apagar, esquerda, direita, cima, baixo, inicio, fim, pageUp, pageDown, letra };

struct EventoUi {
  enum class Tipo {
    tamanho,      // the client area is now `tamanho`
    botao,        // mouse button `botao` (1 left, 2 middle, 3 right) pressed or released at `ponto`
    movimento,    // the mouse moved to `ponto` with `botoes` held (bit 0 left)
    roda,         // the wheel turned by `delta` (120 per notch, positive away from the person)
    tecla,        // key `tecla` pressed; `letra` holds the lower-case ASCII letter for TeclaUi::letra
    texto,        // text typed (after the input method), UTF-8 in `texto`
    foco,         // the window gained (`ativo`) or lost the keyboard focus
    fechar,       // the person asked to close the window (title bar, window manager)
    menu,         // the entry `escolha` of the menu opened with abrirMenu() was chosen (0: none)
  };
  Tipo tipo = Tipo::tamanho;
  PontoUi ponto;
  TamanhoUi tamanho;
  int botao = 0;
  bool pressionado = false;
  unsigned botoes = 0;
  int delta = 0;
  TeclaUi tecla = TeclaUi::outra;
  char letra = 0;
  bool ctrl = false;
  bool shift = false;
  std::string texto;
  bool ativo = false;
  int escolha = 0;
};

struct ItemMenuUi {
  int id = 0;
  std::string titulo;
  bool habilitado = true;
};

// The window as its ControleJanela sees it, on the window's thread.
class JanelaAberta {
 public:
  virtual ~JanelaAberta() = default;
  virtual int dpi() const = 0;  // 96 or more
  virtual TamanhoUi tamanho() const = 0;  // client area
  // Where the client area's top-left corner is on the virtual screen (for the overlay, the virtual
  // screen's own origin).
  virtual PontoUi origem() const = 0;
  virtual Medidor& medidor() = 0;
  // Asks for a repaint of the whole client area; several requests before it happens make one.
  virtual void invalidar() = 0;
  virtual void beep() = 0;
  virtual bool minimizada() const = 0;
  // Draws the person's attention to a window that is not in front (task bar flash; urgency hint).
  virtual void chamarAtencao() = 0;
  // Opens a context menu at `ponto`; the choice comes back as an EventoUi::Tipo::menu.
  virtual void abrirMenu(PontoUi ponto, std::span<const ItemMenuUi> itens) = 0;
  // Ends the window: the thread leaves its loop and the window's aoSair runs.
  virtual void fechar() = 0;
  // The text on the user's clipboard (empty when none), for pasting.
  virtual std::string lerAreaTransferencia() = 0;
};

class ControleJanela {
 public:
  virtual ~ControleJanela() = default;
  // The window was made (again, after a display change); `janela` stays valid until the next call
  // of aberta() or until the thread ends.
  virtual void aberta(JanelaAberta& janela) = 0;
  virtual void pintar(Pintor& pintor) = 0;
  virtual void evento(const EventoUi& evento) = 0;
  virtual CursorUi cursor(PontoUi ponto) = 0;
};

enum class TipoJanelaUi {
  // A top-level window with a title bar, above other windows, shown without taking the focus.
  normal,
  // Covers the whole virtual screen above every window, never takes the focus, lets every click
  // through, and shows only what is painted (painted pixels with alpha; the rest transparent).
  sobreposicao,
};

struct OpcoesJanela {
  TipoJanelaUi tipo = TipoJanelaUi::normal;
  std::string titulo;
  // Client size, and the smallest the person may make it, in pixels at 96 DPI (the backend scales
  // them with the window's DPI as the chat does: (n * dpi + 48) / 96).
  TamanhoUi tamanho;
  TamanhoUi minimo;
  // Distance of the outer frame from the work area's bottom-right corner, at 96 DPI; where there is
  // no work area, from the screen's corner with `margemSemArea` from its bottom.
  int margem = 0;
  int margemSemArea = 0;
};

// A window's thread as other threads reach it.
class FioJanela {
 public:
  virtual ~FioJanela() = default;
  // Runs f on the window's thread with its controller, in order. Does nothing once the window has
  // closed.
  virtual void postar(std::function<void(ControleJanela&, JanelaAberta&)> f) = 0;
  // Asks the window to close; it does so on its thread.
  virtual void fechar() = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;
  // Starts the window's thread, which makes the window on the desktop's display and runs it until
  // it is closed. aoSair runs on that thread last, also when the window could not be made (no
  // display): the controller is destroyed after it.
  virtual std::shared_ptr<FioJanela> abrir(const OpcoesJanela& opcoes, std::unique_ptr<ControleJanela> controle,
                                           std::function<void()> aoSair) = 0;
  // Closes every window opened so far and waits until their threads have ended (their aoSair run,
  // their controllers destroyed), so that what the controllers use may go. Not from a window's
  // thread. Windows may be opened again afterwards.
  virtual void fecharTodas() = 0;
};

}  // namespace quorva
