// One client connection to an X server that never takes the process down with it.
//
// Xlib's default handlers end the process on a protocol error or when the server goes away. The
// first connection opened here replaces them process-wide with handlers that only record the
// failure; a lost connection is then marked and every later request on it fails quietly.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/posse.h"

// Xlib's Display, declared here so that this header does not spread Xlib's macros (None, Bool,
// True, Status) to whoever includes it.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace quorva {

class ConexaoX11 {
 public:
  // Connects to the named display (":1"); an empty name means $DISPLAY. Nothing when there is no
  // display or the server refuses.
  static std::unique_ptr<ConexaoX11> abrir(const std::string& nome);

  ~ConexaoX11() = default;
  ConexaoX11(const ConexaoX11&) = delete;
  ConexaoX11& operator=(const ConexaoX11&) = delete;

  _XDisplay* display() const { return display_.get(); }
  // The server went away (or the link broke) at some point; answers read since are not to be trusted.
  bool perdida() const { return perdida_.load(); }

 private:
  ConexaoX11() = default;
  static void aoPerder(_XDisplay* d, void* dados);

  // XCloseDisplay, out of line like the rest of Xlib.
  static void fecharDisplay(_XDisplay* d);

  std::atomic<bool> perdida_{false};
  PosseC<_XDisplay, fecharDisplay> display_;  // after perdida_: closing may still report a loss
};

}  // namespace quorva
