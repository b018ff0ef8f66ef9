/*
 * Turns client-supplied paths into one canonical form and takes paths apart as strings.
 * normalizarWindows and normalizarPosix accept only absolute paths and refuse control characters.
 * On Windows they also refuse device, UNC, alternate-stream and reserved names. Both resolve "."
 * and ".." without touching the disk, and ".." at the root stays at the root. The other helpers
 * (abaixo, juntar, pai, ultimoElemento, limpar) work in either style. tamanhoRaiz tells pai,
 * ultimoElemento and limpar where the root part ends, so they never split it.
 */
#include "files/caminhos.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/minusculas.h"
#include "files/recusa.h"

namespace quorva {
namespace {

bool letraAscii(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char maiusculaAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string minusculasAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A drive path: letter, colon, backslash.
bool comecaComUnidade(std::string_view p) { return p.size() >= 3 && letraAscii(p[0]) && p[1] == ':' && p[2] == '\\'; }

// The tests shared by both syntaxes: NUL and control characters. A byte below 32 is always a
// character of its own in UTF-8, so the bytes can be tested directly.
Erro testarCaracteres(std::string_view p) {
  if (p.empty() || p.find('\0') != std::string_view::npos) return recusa("vazio");
  for (const char c : p) {
    // The cast matters: where char is signed, UTF-8 bytes above 127 are negative and would also
    // fall below 32.
    if (static_cast<unsigned char>(c) < 32) return recusa("caractere de controle");
  }
  return {};
}

// DOS device names, matched case-insensitively, alone or followed by a dot and anything.
bool nomeReservado(std::string_view peca) {
  // Only the part before the first dot is compared, so "con.txt" and "NUL.tar.gz" are reserved
  // too; a name with no dot is compared whole.
  const std::string nome = minusculasAscii(peca.substr(0, peca.find('.')));
  static constexpr std::array<std::string_view, 6> kFixos{"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const auto f : kFixos) {
    if (nome == f) return true;
  }
  // COM1 to COM9 and LPT1 to LPT9; "com0" and "com10" are not reserved.
  return nome.size() == 4 && (nome.starts_with("com") || nome.starts_with("lpt")) && nome[3] >= '1' &&
         nome[3] <= '9';
}

// Always returns at least one piece: dividir("a//b", '/') gives "a", "", "b", and "" gives one
// empty piece; callers skip empty pieces.
std::vector<std::string_view> dividir(std::string_view s, char sep) {
  std::vector<std::string_view> pecas;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = s.find(sep, inicio);
    pecas.push_back(s.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
    if (fim == std::string_view::npos) return pecas;
    inicio = fim + 1;
  }
}

std::string unir(const std::vector<std::string_view>& pecas, char sep) {
  std::string out;
  for (std::size_t i = 0; i < pecas.size(); ++i) {
    if (i > 0) out += sep;
    out.append(pecas[i]);
  }
  return out;
}

// Where the root of a path ends: after "X:\" (or "X:") on Windows, after the leading separator on
// POSIX; 0 for a relative path. A Windows "\\server\share" prefix counts as root too.
std::size_t tamanhoRaiz(EstiloCaminho estilo, std::string_view p) {
  if (estilo == EstiloCaminho::posix) return p.starts_with('/') ? 1 : 0;
  // "C:\x" has a 3-character root; "C:x", which is relative to the drive, has a 2-character one.
  if (p.size() >= 2 && letraAscii(p[0]) && p[1] == ':') return (p.size() >= 3 && p[2] == '\\') ? 3 : 2;
  if (p.starts_with("\\\\")) {
    const std::size_t servidor = p.find('\\', 2);
    // "\\srv\share\x" has the 12-character root "\\srv\share\"; without a separator after the
    // share, the whole string is root.
    if (servidor == std::string_view::npos) return p.size();
    const std::size_t compartilhamento = p.find('\\', servidor + 1);
    return compartilhamento == std::string_view::npos ? p.size() : compartilhamento + 1;
  }
  return p.starts_with('\\') ? 1 : 0;
}

}  // namespace

Resultado<std::string> normalizarWindows(std::string_view caminho) {
  if (Erro e = testarCaracteres(caminho)) return *e;
  std::string p(caminho);
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  std::string_view resto = p;
  // Device-namespace paths are refused outright; the "\\?\" prefix is accepted only when a drive
  // path follows it, and it is stripped.
  if (resto.starts_with("\\\\.\\")) return recusa("dispositivo");
  if (resto.starts_with("\\\\?\\")) {
    resto.remove_prefix(4);
    if (!comecaComUnidade(resto)) return recusa("caminho especial");
  } else if (resto.starts_with("\\\\")) {
    return recusa("rede/UNC");
  }
  if (!comecaComUnidade(resto)) return recusa("caminho não absoluto");
  // Past the drive colon at index 1, any further colon names an alternate data stream, as in
  // "C:\a.txt:s".
  if (resto.find(':', 2) != std::string_view::npos) return recusa("fluxo alternativo");

  std::vector<std::string_view> pecas;
  for (std::string_view peca : dividir(resto.substr(3), '\\')) {
    if (peca.empty() || peca == ".") continue;
    if (peca == "..") {
      // ".." at the root is dropped, so "C:\..\x" becomes "C:\x" and nothing climbs above the
      // drive.
      if (!pecas.empty()) pecas.pop_back();
      continue;
    }
    // Windows ignores trailing spaces and dots of a name, so "x..." and "x" are the same file.
    const std::size_t fim = peca.find_last_not_of(" .");
    // A name made only of dots and spaces, such as "...", is dropped like ".", so "C:\a\...\b"
    // becomes "C:\a\b".
    if (fim == std::string_view::npos) continue;
    peca = peca.substr(0, fim + 1);
    // The reserved check runs on the trimmed name, so "nul " and "NUL." are caught as well.
    if (nomeReservado(peca)) return recusa("nome reservado do Windows");
    pecas.push_back(peca);
  }
  // The drive letter is upper-cased and the rest kept as written: "c:/A//b/./" yields "C:\A\b",
  // and "C:\" alone yields "C:\".
  std::string out{maiusculaAscii(resto[0]), ':', '\\'};
  return out + unir(pecas, '\\');
}

Resultado<std::string> normalizarPosix(std::string_view caminho) {
  if (Erro e = testarCaracteres(caminho)) return *e;
  // Traced: "/a/../../b" keeps "a", pops it, ignores the second "..", and gives "/b"; the root
  // alone gives "/".
  if (!caminho.starts_with('/')) return recusa("caminho não absoluto");
  std::vector<std::string_view> pecas;
  for (const std::string_view peca : dividir(caminho.substr(1), '/')) {
    if (peca.empty() || peca == ".") continue;
    if (peca == "..") {
      if (!pecas.empty()) pecas.pop_back();
      continue;
    }
    pecas.push_back(peca);
  }
  return "/" + unir(pecas, '/');
}

Resultado<std::string> normalizar(EstiloCaminho estilo, std::string_view caminho) {
  return estilo == EstiloCaminho::windows ? normalizarWindows(caminho) : normalizarPosix(caminho);
}

bool abaixo(EstiloCaminho estilo, std::string_view caminho, std::string_view base) {
  const char sep = separador(estilo);
  const bool windows = estilo == EstiloCaminho::windows;
  // Windows paths compare without regard to case, POSIX paths exactly.
  const std::string c = windows ? minusculas(caminho) : std::string(caminho);
  std::string b = windows ? minusculas(base) : std::string(base);
  while (!b.empty() && b.back() == sep) b.pop_back();
  if (c == b) return true;
  // The character after the base must be a separator, so "C:\ab" is not below "C:\a".
  return c.size() > b.size() && c.starts_with(b) && c[b.size()] == sep;
}

char separador(EstiloCaminho estilo) { return estilo == EstiloCaminho::windows ? '\\' : '/'; }

std::string juntar(EstiloCaminho estilo, std::string_view base, std::string_view relativo) {
  const char sep = separador(estilo);
  std::string out(base);
  if (relativo.empty()) return out;
  // No separator is doubled when base already ends in one ("C:\" and "x" give "C:\x"); an empty
  // relativo returns base unchanged.
  if (!out.empty() && out.back() != sep) out += sep;
  out.append(relativo);
  return out;
}

std::string pai(EstiloCaminho estilo, std::string_view caminho) {
  const std::size_t raiz = tamanhoRaiz(estilo, caminho);
  const std::size_t ultimo = caminho.rfind(separador(estilo));
  // The root is never cut: pai("/a") is "/", pai("C:\") is "C:\", pai("/a/b") is "/a", and a bare
  // name gives "".
  if (ultimo == std::string_view::npos || ultimo < raiz) return std::string(caminho.substr(0, raiz));
  return std::string(caminho.substr(0, ultimo));
}

std::string ultimoElemento(EstiloCaminho estilo, std::string_view caminho) {
  const std::size_t raiz = tamanhoRaiz(estilo, caminho);
  const std::size_t ultimo = caminho.rfind(separador(estilo));
  // max keeps the start past the root, so a separator inside the root is not taken for the last
  // one: "\\srv\share" gives "".
  const std::size_t inicio = ultimo == std::string_view::npos ? raiz : std::max(ultimo + 1, raiz);
  return std::string(caminho.substr(inicio));
}

std::string limpar(EstiloCaminho estilo, std::string_view caminho) {
  const char sep = separador(estilo);
  std::string p(caminho);
  if (estilo == EstiloCaminho::windows) {
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
  }
  const std::size_t raiz = tamanhoRaiz(estilo, p);
  // Only a root ending in a separator counts as rooted, like "/" or "C:\"; for "C:" and for
  // relative paths, leading ".." pieces are kept.
  const bool enraizado = raiz > 0 && p[raiz - 1] == sep;
  std::vector<std::string_view> pecas;
  for (const std::string_view peca : dividir(std::string_view(p).substr(raiz), sep)) {
    if (peca.empty() || peca == ".") continue;
    if (peca == "..") {
      // Traced: "a/../../b" cleans to "../b", while "/../b" cleans to "/b".
      if (!pecas.empty() && pecas.back() != "..") {
        pecas.pop_back();
      } else if (!enraizado) {
        pecas.push_back(peca);  // a relative path keeps the levels above its start
      }
      continue;
    }
    pecas.push_back(peca);
  }
  std::string out = p.substr(0, raiz) + unir(pecas, sep);
  // An empty result, as from "" or "a/..", becomes ".".
  return out.empty() ? "." : out;
}

}  // namespace quorva
