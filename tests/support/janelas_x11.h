// The top-level windows of an X display as a test watches them: waits, on the server's own events,
// for a window with a given title to be mapped, and gives the process its client announced.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quorva::teste {

class JanelasX11 {
 public:
  // Connects to display and starts watching; windows mapped from then on are seen. Throws when it
  // cannot connect.
  explicit JanelasX11(const std::string& display);
  ~JanelasX11();
  JanelasX11(const JanelasX11&) = delete;
  JanelasX11& operator=(const JanelasX11&) = delete;

  // Waits at most limite for a top-level window titled `titulo` to be mapped; its _NET_WM_PID.
  std::optional<pid_t> esperarJanela(const std::string& titulo, std::chrono::milliseconds limite);

 private:
  struct Conexao;
  std::unique_ptr<Conexao> x_;
};

}  // namespace quorva::teste
