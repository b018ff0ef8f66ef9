/*
 * Reads the PRETTY_NAME value from os-release text, undoing shell quoting, and takes it from the
 * first of the given files that can be read.
 */
#include "platform/linux/posix/os_release.h"

#include "base/linhas.h"
#include "platform/linux/posix/ler_texto.h"

namespace quorva {
namespace {

// A shell-style value: 'single' (literal), "double" (\ escapes $ ` " \) or bare.
std::string valorShell(std::string_view v) {
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Only these four characters lose their backslash: "a\"b" gives a"b, but "a\nb" keeps both
      // the backslash and the n.
      if (v[i] == '\\' && i + 1 < v.size() && std::string_view("$`\"\\").find(v[i + 1]) != std::string_view::npos) ++i;
      out += v[i];
    }
    return out;
  }
  return std::string(v);
}

}  // namespace

std::string nomeDoOsRelease(std::string_view texto) {
  constexpr std::string_view chave = "PRETTY_NAME=";
  std::string nome;
  paraCadaLinha(texto, [&](std::string_view linha) {
    while (!linha.empty() && (linha.back() == ' ' || linha.back() == '\t' || linha.back() == '\r')) linha.remove_suffix(1);
    if (linha.starts_with(chave)) nome = valorShell(linha.substr(chave.size()));  // the last assignment wins
  });
  return nome;
}

std::string nomeDistribuicao(std::initializer_list<std::filesystem::path> arquivos) {
  for (const auto& p : arquivos) {
    const auto texto = lerTexto(p);
    if (!texto) continue;
    // The first readable file decides, even if it has no PRETTY_NAME, and that case gives an empty
    // name.
    return nomeDoOsRelease(*texto);
  }
  return {};
}

}  // namespace quorva
