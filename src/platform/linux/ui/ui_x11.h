// The agent's windows on X11: each on a thread of its own with its own connection to the display
// the desktop task follows (EstadoMesaX11), made again there when the desktop moves to another
// display.
//
// Threads: abrir() from any thread. The destructor closes every window still open and waits for
// their threads; it must not run on one of them.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/systemd/sessao_grafica.h"
#include "platform/ui.h"

namespace quorva {

// How often a window checks whether the desktop moved to another display (or its server went).
inline constexpr std::chrono::milliseconds kVerificacaoDisplay{2000};

class UiX11 final : public Ui {
 public:
  // The active session's display (OrigemSessaoX11::doSistema()).
  UiX11();
  explicit UiX11(OrigemSessaoX11 origem, std::chrono::milliseconds verificacao = kVerificacaoDisplay);
  ~UiX11() override;
  UiX11(const UiX11&) = delete;
  UiX11& operator=(const UiX11&) = delete;

  std::shared_ptr<FioJanela> abrir(const OpcoesJanela& opcoes, std::unique_ptr<ControleJanela> controle,
                                   std::function<void()> aoSair) override;
  void fecharTodas() override;

  struct EstadoFio;

 private:
  struct Fio {
    std::shared_ptr<EstadoFio> estado;
    std::jthread thread;
  };

  const OrigemSessaoX11 origem_;
  const std::chrono::milliseconds verificacao_;
  std::mutex mu_;
  std::vector<Fio> fios_;
};

}  // namespace quorva
