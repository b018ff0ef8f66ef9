/*
 * Works out an account's home and desktop paths as text alone, without touching the disk.
 * casaLimpa folds a path lexically, pastaDesktopXdg reads XDG_DESKTOP_DIR lines through tirarAspas
 * and keeps the last value inside the home folder, and juntarCaminho appends one element.
 */
#include "platform/linux/posix/pastas_usuario.h"

#include <vector>

namespace quorva {
namespace {

bool temControle(std::string_view s) {
  for (const char c : s) {
    // Bytes below 0x20 and DEL count as control, so NUL is caught here, while bytes from 0x80 up,
    // as in UTF-8, pass.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The shell-quoted value of `valor` ("..." with backslash escapes); none when unquoted or open.
std::optional<std::string> tirarAspas(std::string_view valor) {
  if (valor.empty() || valor.front() != '"') return std::nullopt;
  std::string r;
  for (std::size_t i = 1; i < valor.size(); ++i) {
    const char c = valor[i];
    // Anything after the closing quote, such as a comment, is ignored.
    if (c == '"') return r;
    // A backslash takes the next character literally. As the very last character it is kept as it
    // is, and since no closing quote follows, the result is none.
    if (c == '\\' && i + 1 < valor.size()) {
      r += valor[++i];
    } else {
      r += c;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string casaLimpa(std::string_view casa) {
  if (casa.empty() || casa.front() != '/' || temControle(casa)) return {};
  std::vector<std::string_view> partes;
  std::size_t i = 0;
  while (i < casa.size()) {
    const std::size_t fim = std::min(casa.find('/', i), casa.size());
    const std::string_view parte = casa.substr(i, fim - i);
    // ".." drops the last element kept, and at the root it drops nothing, so "/../a" becomes "/a".
    if (parte == "..") {
      if (!partes.empty()) partes.pop_back();
    } else if (!parte.empty() && parte != ".") {
      partes.push_back(parte);
    }
    i = fim + 1;
  }
  std::string r;
  for (const auto p : partes) {
    r += '/';
    r += p;
  }
  // When every element is dropped the root remains: "/./.." gives "/", and "/home//ana/./x/.."
  // gives "/home/ana".
  return r.empty() ? "/" : r;
}

std::optional<std::string> pastaDesktopXdg(std::string_view userDirs, const std::string& casa) {
  constexpr std::string_view chave = "XDG_DESKTOP_DIR=";
  std::optional<std::string> achada;
  std::size_t i = 0;
  while (i < userDirs.size()) {
    const std::size_t fim = std::min(userDirs.find('\n', i), userDirs.size());
    std::string_view linha = userDirs.substr(i, fim - i);
    i = fim + 1;
    linha.remove_prefix(std::min(linha.find_first_not_of(" \t"), linha.size()));
    if (!linha.starts_with(chave)) continue;
    auto valor = tirarAspas(linha.substr(chave.size()));
    if (!valor) continue;
    std::string caminho;
    constexpr std::string_view home = "$HOME";
    // $HOME counts only as a whole element: "$HOME" and "$HOME/Desktop" match, while "$HOMEX" does
    // not and its line is skipped.
    if (valor->starts_with(home) && (valor->size() == home.size() || (*valor)[home.size()] == '/')) {
      // The added slash may double one already in the value; casaLimpa folds it.
      caminho = casa + "/" + valor->substr(home.size());
    } else if (valor->starts_with('/')) {
      caminho = *valor;
    } else {
      continue;
    }
    const std::string limpo = casaLimpa(caminho);
    // Comparing against casa plus "/" keeps "/home/anab" from passing for a casa of "/home/ana",
    // while a casa of "/" lets any absolute path in.
    const bool dentro = limpo == casa || casa == "/" || limpo.starts_with(casa + "/");
    // A later valid line replaces an earlier one, and a rejected line leaves the earlier value in
    // place.
    if (!limpo.empty() && dentro) achada = limpo;
  }
  return achada;
}

std::string juntarCaminho(const std::string& pasta, std::string_view nome) {
  std::string r = pasta;
  // No slash is added when pasta already ends in one, so "/" and "x" give "/x".
  if (r.empty() || r.back() != '/') r += '/';
  r += nome;
  return r;
}

}  // namespace quorva
