// An opened folder over its POSIX descriptor: everything is done relative to it (openat, fstatat,
// mkdirat, unlinkat, renameat), never following a link in the name given.
#pragma once

#include <string>

#include "platform/disco.h"
#include "platform/linux/descritor.h"

namespace quorva {

class PastaAbertaLinux final : public PastaAberta {
 public:
  // fd: a folder opened with O_DIRECTORY; exibido is the path it was reached by, for messages only.
  PastaAbertaLinux(Descritor fd, std::string exibido);

  Resultado<std::vector<InfoEntrada>> listar(bool detalhes) override;
  Resultado<InfoEntrada> detalhes(std::string_view nome) override;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> criarArquivo(std::string_view nome) override;
  Resultado<std::unique_ptr<PastaAberta>> criarPasta(std::string_view nome) override;
  Erro apagarArquivo(std::string_view nome) override;
  Erro apagarArvore(std::string_view nome) override;
  Erro renomear(std::string_view de, std::string_view para) override;
  Resultado<std::string> caminhoFinal() override;

 private:
  // The entry's path for messages.
  std::string exibir(std::string_view nome) const;
  // The failure of opening `nome` as a folder, saying so when it is a link.
  Falha falhaAbrirPasta(const std::string& nome, int erro) const;
  // Hands what this process just created to the folder's owner (when running as root).
  Erro darAoDono(int fd, const std::string& nome) const;

  Descritor fd_;
  const std::string exibido_;
};

}  // namespace quorva
