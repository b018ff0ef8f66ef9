// Linux backend of PastaCompartilhada.
#pragma once

#include "platform/pasta_compartilhada.h"

namespace quorva {

class PastaCompartilhadaLinux final : public PastaCompartilhada {
 public:
  // Needs root unless the folder already belongs to root and to this process.
  Erro abrirAosUsuarios(const std::filesystem::path& pasta) override;
};

}  // namespace quorva
