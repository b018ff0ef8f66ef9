// Desktop attachment: the way a thread reaches the desktop that currently receives input.
//
// That desktop changes: the user's session, the logon screen, another user's session after a
// switch. A thread that captures the screen, injects input or uses the clipboard keeps one
// EstadoMesa (its deskState) and calls attach() before each unit of work, not only when something
// changed.
//   Windows: OpenInputDesktop + SetThreadDesktop; the previous handle is closed on success.
//   Linux: (re)connects the thread's own X connection to the display of the active graphical
//   session of seat0 (sd-login), with the credentials of its X server (-auth file) or of the
//   session's user; the display manager's greeter is the logon screen. A process without a known
//   session uses its DISPLAY and XAUTHORITY (a bare Xvfb).
//
// Threads: an EstadoMesa belongs to the thread that made it, which alone calls it and whatever was
// built on it (Captura, Injetor). Threads never share one. The Mesa facility itself may be called
// from any thread.
#pragma once

#include <memory>

namespace quorva {

class AreaTransferencia;
class Captura;
class Injetor;

class EstadoMesa {
 public:
  virtual ~EstadoMesa() = default;
  // Attaches the calling thread to the current input desktop if possible. Silent on failure: the
  // thread stays on the desktop it had (or on none).
  virtual void attach() = 0;
};

class Mesa {
 public:
  virtual ~Mesa() = default;
  // A deskState for the calling thread, attached to nothing yet.
  virtual std::unique_ptr<EstadoMesa> novoEstado() = 0;
  // The screen capture of the desktop `estado` is attached to, or nothing while it is attached to
  // none. The backend is chosen here (X11: XShm, falling back to XGetImage) and the choice is logged
  // the first time and whenever it changes.
  virtual std::unique_ptr<Captura> criarCaptura(EstadoMesa& estado) = 0;
  // The input injection of the thread of `estado`; it follows the attachments of `estado`. Making
  // one undoes a block of the computer's own input that an earlier run left behind (it died while
  // blocking).
  virtual std::unique_ptr<Injetor> criarInjetor(EstadoMesa& estado) = 0;
  // Such a block is known to be waiting: the input task then makes its Injetor at once rather than
  // at its first event, so the computer's user gets keyboard and mouse back without a technician.
  virtual bool bloqueioDeixado() { return false; }
  // The clipboard of the desktop `estado` is attached to, for the thread of `estado`; it follows
  // the attachments of `estado`. Nothing while it is attached to none.
  virtual std::unique_ptr<AreaTransferencia> criarAreaTransferencia(EstadoMesa& estado) = 0;
};

}  // namespace quorva
