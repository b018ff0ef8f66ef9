// An opened folder over its POSIX descriptor: everything is done relative to it (openat, fstatat,
// mkdirat, unlinkat, renameat), never following a link in the name given.
//
// What it creates gets mode 0600 (folders 0700), plus read (and enter) for group and for others
// where this folder grants that class both; never write for anyone but the owner.
#pragma once

#include <string>

#include "platform/disco.h"
#include "platform/linux/posix/descritor.h"

namespace quorva {

// The mode of what is created in a folder of mode `pasta`.
unsigned modoCriado(unsigned pasta, bool ehPasta);

class PastaAbertaLinux final : public PastaAberta {
 public:
  // fd: a folder opened with O_DIRECTORY; exibido is the path it was reached by, for messages only.
  PastaAbertaLinux(Descritor fd, std::string exibido);

  Resultado<std::vector<InfoEntrada>> listar(bool detalhes) override;
  Resultado<InfoEntrada> detalhes(std::string_view nome) override;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> criarArquivo(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> criarArquivoPrivado(std::string_view nome) override;
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivoProprio(std::string_view nome) override;
  Resultado<std::unique_ptr<PastaAberta>> criarPasta(std::string_view nome) override;
  Resultado<std::unique_ptr<PastaAberta>> criarPastaPrivada(std::string_view nome) override;
  Erro apagarArquivo(std::string_view nome) override;
  Erro apagarArvore(std::string_view nome) override;
  Erro substituir(std::string_view de, std::string_view para) override;
  Resultado<std::string> caminhoFinal() override;

 private:
  // The entry's path for messages.
  std::string exibir(std::string_view nome) const;
  // The failure of opening `nome` as a folder, saying so when it is a link.
  Falha falhaAbrirPasta(const std::string& nome, int erro) const;
  // Hands what this process just created to the folder: its owner's when running as root, and the
  // mode modoCriado gives.
  Erro entregarCriado(int fd, const std::string& nome) const;
  // `nome` opened with `acesso` when it is a file this process's account made (abrirArquivoProprio).
  Resultado<Descritor> abrirProprio(const std::string& nome, int acesso) const;

  Descritor fd_;
  const std::string exibido_;
};

}  // namespace quorva
