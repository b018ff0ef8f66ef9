// Control of the installed agent service (RadiruZizoAccess; radiruzizoaccess.service on Linux).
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
