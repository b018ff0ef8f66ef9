// Control of the installed agent service (RadiruZizoAccess; radiruzizoaccess.service on Linux).
// Thread rules: either call may come from any thread and blocks until the tool has ended.
#pragma once

#include "base/resultado.h"

namespace quorva {

class ControleServico {
 public:
  virtual ~ControleServico() = default;
  // "sc stop RadiruZizoAccess" on Windows, "systemctl stop" on Linux; waits for the tool.
  virtual Erro parar() = 0;
  // "sc start RadiruZizoAccess" on Windows, "systemctl start" on Linux; waits for the tool.
  virtual Erro iniciar() = 0;
};

}  // namespace quorva
