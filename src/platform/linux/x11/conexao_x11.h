// One client connection to an X server that never takes the process down with it.
//
// Xlib's default handlers end the process on a protocol error or when the server goes away. The
// first connection opened here replaces them process-wide: a protocol error is recorded against the
// connection whose request caused it (read back with sincronizar()), and a lost connection is
// marked, after which every later request on it fails quietly.
//
// Threads: Xlib is initialised for threads, so a connection may be used from several threads;
// sincronizar() reports the errors of every request sent on it so far, whichever thread sent them.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/posse.h"
#include "base/resultado.h"

// Xlib's Display, declared here so that this header does not spread Xlib's macros (None, Bool,
// True, Status) to whoever includes it.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace quorva {

// One Xauthority entry's protocol and secret ("MIT-MAGIC-COOKIE-1" and its 16 bytes).
struct CredencialX11 {
  std::string nome;
  std::string dados;
  bool operator==(const CredencialX11&) const = default;
};

class ConexaoX11 {
 public:
  // Connects to the named display (":1"); an empty name means $DISPLAY. Without a credential Xlib
  // finds one itself ($XAUTHORITY or ~/.Xauthority); with one, exactly that one is offered, for this
  // connection only. Nothing when there is no display or the server refuses.
  static std::unique_ptr<ConexaoX11> abrir(const std::string& nome,
                                           const std::optional<CredencialX11>& credencial = std::nullopt);

  ~ConexaoX11();
  ConexaoX11(const ConexaoX11&) = delete;
  ConexaoX11& operator=(const ConexaoX11&) = delete;

  _XDisplay* display() const { return display_.get(); }
  // The server went away (or the link broke) at some point; answers read since are not to be trusted.
  bool perdida() const { return perdida_.load(); }
  // perdida(), after reading (without waiting) whatever the server sent: a server that went away
  // while the connection was idle is noticed here. For the thread that reads this connection.
  bool verificarPerda();

  // Waits until the server has handled every request sent so far, then returns the last protocol
  // error those requests caused (and forgets it), or the loss of the connection.
  Erro sincronizar();

 private:
  ConexaoX11() = default;
  static void aoPerder(_XDisplay* d, void* dados);
  static int aoErro(_XDisplay* d, void* evento);
  static void fecharDisplay(_XDisplay* d);

  std::atomic<bool> perdida_{false};
  std::mutex muErro_;
  std::optional<std::string> ultimoErro_;
  PosseC<_XDisplay, fecharDisplay> display_;  // after perdida_: closing may still report a loss
};

}  // namespace quorva
