// The consoles and tools one technician's session opened: they end when the session ends.
// Thread rules: any thread. A program handed over once fechar has run (a run request that finished
// after its session closed) is ended at once.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ferramentas_sistema.h"

namespace quorva {

class FerramentasAbertas {
 public:
  void guardar(std::unique_ptr<FerramentaAberta> ferramenta);
  // Ends every program kept, and from now on each one handed over.
  void fechar();

 private:
  std::mutex mu_;
  bool fechado_ = false;                                    // mu_
  std::vector<std::unique_ptr<FerramentaAberta>> abertas_;  // mu_
};

}  // namespace quorva
