#include "base/base64.h"

#include <array>
#include <cstdint>

namespace quorva {
namespace {

constexpr char kPadrao[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string codificar(std::span<const unsigned char> d, const char* alfabeto, bool preencher) {
  std::string s;
  s.reserve((d.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= d.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{d[i]} << 16) | (std::uint32_t{d[i + 1]} << 8) | d[i + 2];
    s += alfabeto[v >> 18];
    s += alfabeto[(v >> 12) & 63];
    s += alfabeto[(v >> 6) & 63];
    s += alfabeto[v & 63];
  }
  const std::size_t resto = d.size() - i;
  if (resto > 0) {
    std::uint32_t v = std::uint32_t{d[i]} << 16;
    if (resto == 2) v |= std::uint32_t{d[i + 1]} << 8;
    s += alfabeto[v >> 18];
    s += alfabeto[(v >> 12) & 63];
    if (resto == 2) s += alfabeto[(v >> 6) & 63];
    if (preencher) s.append(resto == 1 ? "==" : "=");
  }
  return s;
}

constexpr std::array<std::int8_t, 256> tabelaPadrao() {
  std::array<std::int8_t, 256> t{};
  for (auto& x : t) x = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kPadrao[i])] = static_cast<std::int8_t>(i);
  return t;
}

Falha byteInvalido(std::size_t pos) { return Falha{"base64 inválido no byte " + std::to_string(pos)}; }

}  // namespace

std::string base64Padrao(std::span<const unsigned char> dados) { return codificar(dados, kPadrao, true); }
std::string base64Url(std::span<const unsigned char> dados) { return codificar(dados, kUrl, false); }

Resultado<std::vector<unsigned char>> decodificarBase64Padrao(std::string_view texto) {
  static constexpr auto kTabela = tabelaPadrao();
  if (texto.size() % 4 != 0) return byteInvalido(texto.size() / 4 * 4);
  std::vector<unsigned char> out;
  out.reserve(texto.size() / 4 * 3);
  for (std::size_t i = 0; i < texto.size(); i += 4) {
    const bool ultimo = i + 4 == texto.size();
    int pad = 0;
    std::uint32_t v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const unsigned char c = static_cast<unsigned char>(texto[i + j]);
      if (c == '=' && ultimo && j >= 2) {
        if (j == 2 && texto[i + 3] != '=') return byteInvalido(i + 3);
        pad = static_cast<int>(4 - j);
        v <<= 6 * (4 - j);
        break;
      }
      const int x = kTabela[c];
      if (x < 0) return byteInvalido(i + j);
      v = (v << 6) | static_cast<std::uint32_t>(x);
    }
    // Bits left over by padding must be zero, so that every text has one decoding.
    if ((pad == 1 && (v & 0xff)) || (pad == 2 && (v & 0xffff))) return byteInvalido(i + 4 - pad - 1);
    out.push_back(static_cast<unsigned char>(v >> 16));
    if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8));
    if (pad < 1) out.push_back(static_cast<unsigned char>(v));
  }
  return out;
}

}  // namespace quorva
