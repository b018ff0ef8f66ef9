/*
 * Converts between local paths and file URIs, and builds and parses the two clipboard list
 * formats. Building percent-encodes each path and joins the URIs with the format's line ends.
 * Parsing splits the text into lines, trims them, skips comments and blank lines, and keeps only
 * URIs that decode to an absolute local path, up to the caller's limit.
 */
#include "platform/linux/x11/uri_arquivos.h"

#include <algorithm>

namespace quorva {
namespace {

constexpr std::string_view kEsquema = "file:";
constexpr char kHex[] = "0123456789ABCDEF";

// The RFC 3986 unreserved set; uriDeArquivo percent-encodes everything else except '/'.
bool naoReservado(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII case only; strings of different length never match.
bool igualSemCaixa(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto baixa = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return baixa(x) == baixa(y);
  });
}

std::optional<std::string> decodificar(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      r += s[i];
      continue;
    }
    // A '%' needs two more characters, so "%4" at the end fails the whole URI.
    if (i + 2 >= s.size()) return std::nullopt;
    const int alto = valorHex(s[i + 1]);
    const int baixo = valorHex(s[i + 2]);
    if (alto < 0 || baixo < 0) return std::nullopt;
    const char c = static_cast<char>(alto * 16 + baixo);
    // A decoded NUL fails the URI. Every other byte is kept, even "%2F" as '/'.
    if (c == '\0') return std::nullopt;
    r += c;
    i += 2;
  }
  return r;
}

std::string_view aparar(std::string_view s) {
  // CR counts as blank, so lines ended by CR LF lose their CR here.
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f with each line of texto (without its end) until f returns false.
template <class F>
void porLinha(std::string_view texto, F f) {
  // A trailing '\n' leaves texto empty, so no empty last line is passed on; a last line without
  // '\n' still is.
  while (!texto.empty()) {
    const auto fim = texto.find('\n');
    const std::string_view linha = texto.substr(0, fim);
    if (!f(linha)) return;
    if (fim == std::string_view::npos) return;
    texto.remove_prefix(fim + 1);
  }
}

std::string juntar(const std::vector<std::string>& caminhos, std::string_view inicio, std::string_view fimLinha,
                   bool fimNaUltima) {
  std::string r(inicio);
  for (std::size_t i = 0; i < caminhos.size(); ++i) {
    r += uriDeArquivo(caminhos[i]);
    // fimNaUltima decides whether the last URI also gets the line end. text/uri-list ends every
    // line with CR LF; the GNOME list puts nothing after the last one.
    if (fimNaUltima || i + 1 < caminhos.size()) r += fimLinha;
  }
  return r;
}

}  // namespace

std::string uriDeArquivo(std::string_view caminho) {
  std::string r = "file://";
  r.reserve(r.size() + caminho.size() * 3);
  for (const char ch : caminho) {
    const auto c = static_cast<unsigned char>(ch);
    if (naoReservado(c) || c == '/') {
      r += ch;
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 0xF];
    }
  }
  return r;
}

std::optional<std::string> caminhoDeUri(std::string_view uri) {
  if (uri.size() < kEsquema.size() || !igualSemCaixa(uri.substr(0, kEsquema.size()), kEsquema)) return std::nullopt;
  std::string_view resto = uri.substr(kEsquema.size());
  // Query and fragment are cut before decoding, so an encoded "%3F" stays in the path.
  resto = resto.substr(0, resto.find_first_of("?#"));
  if (resto.starts_with("//")) {
    resto.remove_prefix(2);
    const auto barra = resto.find('/');
    if (barra == std::string_view::npos) return std::nullopt;
    const std::string_view maquina = resto.substr(0, barra);
    if (!maquina.empty() && !igualSemCaixa(maquina, "localhost")) return std::nullopt;
    resto.remove_prefix(barra);
  }
  if (!resto.starts_with('/')) return std::nullopt;
  return decodificar(resto);
}

std::string listaDeUris(const std::vector<std::string>& caminhos) { return juntar(caminhos, "", "\r\n", true); }

std::string listaGnome(const std::vector<std::string>& caminhos) { return juntar(caminhos, "copy\n", "\n", false); }

std::vector<std::string> caminhosDaListaDeUris(std::string_view texto, std::size_t maximo) {
  std::vector<std::string> r;
  porLinha(texto, [&](std::string_view linha) {
    // Checked before each line, so at most maximo paths are kept. Skipped lines and non-local URIs
    // do not count toward it.
    if (r.size() >= maximo) return false;
    linha = aparar(linha);
    if (linha.empty() || linha.front() == '#') return true;
    if (auto caminho = caminhoDeUri(linha)) r.push_back(std::move(*caminho));
    return true;
  });
  return r;
}

std::optional<std::vector<std::string>> caminhosDaListaGnome(std::string_view texto, std::size_t maximo) {
  const auto fim = texto.find('\n');
  const std::string_view acao = aparar(texto.substr(0, fim));
  // The first line is trimmed, so "copy\r" passes. An empty text has an empty first line and
  // fails.
  if (acao != "copy" && acao != "cut") return std::nullopt;
  // Only the action line: a valid list with no files.
  if (fim == std::string_view::npos) return std::vector<std::string>{};
  return caminhosDaListaDeUris(texto.substr(fim + 1), maximo);
}

}  // namespace quorva
