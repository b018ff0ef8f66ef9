// A private X server for one test: Xvfb on a display number the server picks itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorva::teste {

// How a server is started beyond its screen.
struct OpcoesXvfb {
  std::string display;                 // ":N" to take that number; empty: the server picks a free one
  std::string auth;                    // -auth file: only clients with its cookie get in
  std::vector<std::string> semExtensao;  // extensions switched off ("MIT-SHM", "DAMAGE")
  bool tcp = false;                    // also listens on TCP (port 6000 + the display number)
};

// Starts Xvfb and waits until it accepts connections. A missing Xvfb or one that does not come up
// throws, so the test fails rather than passing unchecked. Stops the server when it goes.
class Xvfb {
 public:
  // tela: the geometry of screen 0, "WxHxDepth".
  explicit Xvfb(const std::string& tela = "1024x768x24", const OpcoesXvfb& opcoes = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  // Ends the server now (idempotent).
  void parar();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace quorva::teste
