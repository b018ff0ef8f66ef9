#include "support/envelope_console.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorva::teste {
namespace {

using Bytes = std::vector<unsigned char>;
using Cifra = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr int kNonce = 12;
constexpr int kTag = 16;

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

Bytes deflateCru(std::string_view texto) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes saida(deflateBound(&z, texto.size()));
  z.next_in = const_cast<unsigned char*>(u8(texto));
  z.avail_in = static_cast<uInt>(texto.size());
  z.next_out = saida.data();
  z.avail_out = static_cast<uInt>(saida.size());
  const int r = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  return saida;
}

std::optional<std::string> inflateCru(const Bytes& dados) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  std::string saida;
  z.next_in = const_cast<unsigned char*>(dados.data());
  z.avail_in = static_cast<uInt>(dados.size());
  int r = Z_OK;
  char buf[16384];
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<unsigned char*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    saida.append(buf, sizeof buf - z.avail_out);
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return saida;
}

}  // namespace

std::string topicoConsole(std::string_view id) {
  const std::string entrada = "quorva-topic:" + std::string(id);
  unsigned char d[32];
  unsigned int n = 0;
  if (EVP_Digest(entrada.data(), entrada.size(), d, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha256");
  std::string hex;
  char par[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(par, sizeof par, "%02x", d[i]);
    hex += par;
  }
  return "radiruzizo/v1/qrv" + hex.substr(0, 30) + "/s";
}

std::string selarConsole(const ChaveConsole& chave, const nlohmann::ordered_json& msg) {
  return selarTextoConsole(chave, msg.dump());
}

std::string selarTextoConsole(const ChaveConsole& chave, std::string_view json) {
  const Bytes comprimido = deflateCru(json);
  Bytes envelope(kNonce + comprimido.size() + kTag);
  if (RAND_bytes(envelope.data(), kNonce) != 1) throw std::runtime_error("RAND_bytes");
  Cifra c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  int fim = 0;
  if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, chave.data(), envelope.data()) != 1 ||
      EVP_EncryptUpdate(c.get(), envelope.data() + kNonce, &n, comprimido.data(),
                        static_cast<int>(comprimido.size())) != 1 ||
      EVP_EncryptFinal_ex(c.get(), envelope.data() + kNonce + n, &fim) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTag, envelope.data() + kNonce + n + fim) != 1)
    throw std::runtime_error("AES-256-GCM");
  std::string b64(4 * ((envelope.size() + 2) / 3), '\0');
  const int t = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), envelope.data(),
                                static_cast<int>(envelope.size()));
  b64.resize(static_cast<std::size_t>(t));
  return b64;
}

std::optional<std::string> abrirConsole(const ChaveConsole& chave, std::string_view selado) {
  if (selado.empty() || selado.size() % 4 != 0) return std::nullopt;
  Bytes envelope(selado.size() / 4 * 3);
  const int t = EVP_DecodeBlock(envelope.data(), u8(selado), static_cast<int>(selado.size()));
  if (t < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the zero bytes that stand for the padding.
  std::size_t tam = static_cast<std::size_t>(t);
  for (std::size_t i = selado.size(); i > 0 && selado[i - 1] == '='; --i) --tam;
  envelope.resize(tam);
  if (envelope.size() < kNonce + kTag) return std::nullopt;

  const std::size_t nCifra = envelope.size() - kNonce - kTag;
  Bytes claro(nCifra + 16);
  Cifra c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  int fim = 0;
  if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, chave.data(), envelope.data()) != 1 ||
      EVP_DecryptUpdate(c.get(), claro.data(), &n, envelope.data() + kNonce, static_cast<int>(nCifra)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTag, envelope.data() + kNonce + nCifra) != 1 ||
      EVP_DecryptFinal_ex(c.get(), claro.data() + n, &fim) != 1)
    return std::nullopt;
  claro.resize(static_cast<std::size_t>(n + fim));
  return inflateCru(claro);
}

}  // namespace quorva::teste
