#include "disco_windows_falso.h"

#include <cctype>

namespace quorva::teste {
namespace {

std::string minusculo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether caminho is base or inside it, letter case ignored as Windows does.
bool sobre(const std::string& caminho, const std::string& base) {
  const std::string c = minusculo(caminho), b = minusculo(base);
  return c == b || (c.starts_with(b) && (b.ends_with('\\') || c[b.size()] == '\\'));
}

}  // namespace

bool DiscoWindowsFalso::existe(const std::string& caminho) {
  for (const auto& l : links) {
    if (sobre(caminho, l.first) && sobre(l.first, caminho)) return true;
  }
  for (const auto& e : existentes) {
    if (sobre(e, caminho)) return true;
  }
  return false;
}

Resultado<std::string> DiscoWindowsFalso::caminhoFinal(const std::string& caminho) {
  // The deepest link on the way is replaced by its target, once per link at most.
  std::string atual = caminho;
  for (std::size_t voltas = 0; voltas <= links.size(); ++voltas) {
    const std::pair<const std::string, std::string>* achado = nullptr;
    for (const auto& l : links) {
      if (sobre(atual, l.first) && (!achado || l.first.size() > achado->first.size())) achado = &l;
    }
    if (!achado) break;
    std::string alvo = achado->second;
    if (alvo.starts_with("\\\\?\\UNC\\")) return alvo + atual.substr(achado->first.size());
    atual = alvo.substr(4) + atual.substr(achado->first.size());
  }
  if (!existe(atual)) return Falha{"O sistema não pode encontrar o arquivo especificado."};
  return "\\\\?\\" + atual;
}

}  // namespace quorva::teste
