// A Windows disk in memory for judging Windows paths: folders and files that exist, and links
// (junctions, symbolic links) that the final-path query follows. Nothing can be opened.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/disco.h"

namespace quorva::teste {

struct DiscoWindowsFalso : Disco {
  // Paths that exist ("C:\Dados\x"), and so does every level above each. Names match without regard
  // to letter case and the final path keeps the case it was asked in.
  std::set<std::string> existentes;
  // A link's path and what it points to, as the final-path query reports it ("\\?\C:\x",
  // "\\?\UNC\srv\share").
  std::map<std::string, std::string> links;
  std::vector<std::string> sistema{"C:\\Windows\\System32\\config", "C:\\Windows\\SysWOW64\\config"};

  EstiloCaminho estilo() const override { return EstiloCaminho::windows; }
  bool existe(const std::string& caminho) override;
  Resultado<std::string> caminhoFinal(const std::string& caminho) override;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string&) override { return Falha{"sem arquivos"}; }
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(const std::string&) override { return Falha{"sem arquivos"}; }
  std::vector<std::string> unidades() override { return {}; }
  std::string pastaRecebidos() override { return {}; }
  std::string areaPassagem() override { return {}; }
  std::optional<std::string> entradaDeOutraConta(const std::string&) override { return std::nullopt; }
  std::vector<std::string> protegidosDoSistema() override { return sistema; }
};

}  // namespace quorva::teste
