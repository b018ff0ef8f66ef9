// Message boxes on Linux: a zenity (GTK 3) dialog on the X display, or standard error.
#pragma once

#include "platform/caixa_mensagem.h"
#include "platform/processos.h"
#include "platform/sistema.h"

namespace quorva {

// The dialog is a child process, so any thread can show one without owning a GTK main loop.
// The display is the one DISPLAY names in the environment Sistema reports; the dialog gets DISPLAY,
// XAUTHORITY and HOME from there and nothing else of ours. Without a display, when zenity can't
// run, or when the box was not confirmed with OK (closed otherwise, display gone), the title and
// text go to standard error instead, so the message is never lost.
class CaixaMensagemLinux final : public CaixaMensagem {
 public:
  CaixaMensagemLinux(Sistema& sistema, Processos& processos) : sistema_(sistema), processos_(processos) {}
  void mostrar(const std::string& titulo, const std::string& texto) override;
  // The same zenity dialog; empty without a display.
  std::vector<std::string> comandoDesacoplado(const std::string& titulo, const std::string& texto) override;

 private:
  Sistema& sistema_;
  Processos& processos_;
};

}  // namespace quorva
