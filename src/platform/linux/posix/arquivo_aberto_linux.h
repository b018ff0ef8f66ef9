// An opened regular file over its POSIX descriptor.
#pragma once

#include <string>

#include "platform/disco.h"
#include "platform/linux/posix/descritor.h"

namespace quorva {

class ArquivoAbertoLinux final : public ArquivoAberto {
 public:
  // fd: a regular file; exibido names it in messages only.
  ArquivoAbertoLinux(Descritor fd, std::string exibido);

  Resultado<std::size_t> ler(std::span<std::uint8_t> dados) override;
  Erro escrever(std::span<const std::uint8_t> dados) override;
  Resultado<std::int64_t> tamanho() override;
  Erro definirTamanho(std::int64_t n) override;
  Erro posicionar(std::int64_t posicao) override;
  Resultado<std::string> caminhoFinal() override;
  Erro fechar() override;

 private:
  Descritor fd_;
  const std::string exibido_;
};

}  // namespace quorva
