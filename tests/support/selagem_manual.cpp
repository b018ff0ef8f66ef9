/*
 * Builds and opens envelopes with zlib and OpenSSL directly. Compression is raw DEFLATE with a
 * 15-bit window and no header. Sealing is AES-256-GCM with a 12-byte nonce and a 16-byte tag, laid
 * out as nonce, ciphertext, tag and then base64-encoded. Compressing and sealing are separate
 * calls, so callers chain deflateBruto then envelopeManual, and abrirManual then inflateBruto.
 * Library setup failures throw through exigir, while malformed or unauthentic input only yields
 * nullopt.
 */
#include "support/selagem_manual.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quorva::teste {
namespace {

// Lets unique_ptr free the cipher context on every path, including exceptions thrown by exigir.
struct LiberaCtx {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, LiberaCtx>;

void exigir(bool ok, const char* oque) {
  if (!ok) throw std::runtime_error(std::string("selagem manual: ") + oque);
}

}  // namespace

std::vector<unsigned char> deflateBruto(std::span<const unsigned char> dados, int nivel) {
  z_stream zs{};
  // Negative windowBits selects raw DEFLATE without a zlib header or trailer; memLevel 8 is zlib's
  // default.
  exigir(deflateInit2(&zs, nivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK, "deflateInit2");
  // Runs deflateEnd even when exigir throws below.
  std::unique_ptr<z_stream, decltype(&deflateEnd)> guarda(&zs, &deflateEnd);
  // deflateBound gives room for the whole output, so a single Z_FINISH call must reach
  // Z_STREAM_END.
  std::vector<unsigned char> saida(deflateBound(&zs, dados.size()));
  zs.next_in = const_cast<Bytef*>(dados.data());
  zs.avail_in = static_cast<uInt>(dados.size());
  zs.next_out = saida.data();
  zs.avail_out = static_cast<uInt>(saida.size());
  exigir(deflate(&zs, Z_FINISH) == Z_STREAM_END, "deflate");
  saida.resize(zs.total_out);
  return saida;
}

std::optional<std::string> inflateBruto(std::span<const unsigned char> comprimido) {
  z_stream zs{};
  // -15 matches the raw format that deflateBruto writes.
  exigir(inflateInit2(&zs, -15) == Z_OK, "inflateInit2");
  std::unique_ptr<z_stream, decltype(&inflateEnd)> guarda(&zs, &inflateEnd);
  zs.next_in = const_cast<Bytef*>(comprimido.data());
  zs.avail_in = static_cast<uInt>(comprimido.size());
  std::string saida;
  char bloco[16384];
  // Drains the output 16 KiB at a time with no size cap. A full block returns Z_OK and the loop
  // goes on.
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(bloco);
    zs.avail_out = sizeof bloco;
    const int r = inflate(&zs, Z_NO_FLUSH);
    saida.append(bloco, sizeof bloco - zs.avail_out);
    if (r == Z_STREAM_END) return saida;
    // Besides corrupt data, truncated input ends here too: inflate can make no progress and
    // reports an error instead of Z_STREAM_END.
    if (r != Z_OK) return std::nullopt;
  }
}

std::string envelopeManual(ChaveManual chave, std::span<const unsigned char> nonce,
                           std::span<const unsigned char> claro) {
  exigir(nonce.size() == 12, "nonce de 12 bytes");
  Ctx ctx(EVP_CIPHER_CTX_new());
  exigir(ctx != nullptr, "EVP_CIPHER_CTX_new");
  // The IV length is set after choosing the cipher and before the key and nonce are supplied.
  exigir(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1, "init");
  exigir(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1, "ivlen");
  exigir(EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, chave.data(), nonce.data()) == 1, "chave");
  std::vector<unsigned char> env(nonce.begin(), nonce.end());
  // GCM adds no padding, so 100 plaintext bytes give 12 + 100 + 16 = 128 bytes.
  env.resize(12 + claro.size() + 16);
  int n = 0;
  int fim = 0;
  exigir(EVP_EncryptUpdate(ctx.get(), env.data() + 12, &n, claro.data(), static_cast<int>(claro.size())) == 1,
         "update");
  // GCM's final step writes no bytes, so fim stays 0 and the tag lands right after the ciphertext.
  exigir(EVP_EncryptFinal_ex(ctx.get(), env.data() + 12 + n, &fim) == 1, "final");
  exigir(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, env.data() + 12 + claro.size()) == 1, "tag");
  // Base64 needs 4 characters per started 3-byte group, plus the NUL that EVP_EncodeBlock writes:
  // 128 bytes need 172 + 1. The resize below drops the NUL.
  std::string texto(4 * ((env.size() + 2) / 3) + 1, '\0');
  const int escritos = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()), env.data(),
                                       static_cast<int>(env.size()));
  texto.resize(static_cast<std::size_t>(escritos));
  return texto;
}

std::optional<std::vector<unsigned char>> abrirManual(ChaveManual chave, std::string_view selado) {
  // EVP_DecodeBlock only accepts whole 4-character groups.
  if (selado.empty() || selado.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> env(selado.size() / 4 * 3);
  const int n = EVP_DecodeBlock(env.data(), reinterpret_cast<const unsigned char*>(selado.data()),
                                static_cast<int>(selado.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the bytes that padding stands for; drop them.
  std::size_t tam = static_cast<std::size_t>(n);
  if (selado.ends_with("==")) tam -= 2;
  else if (selado.ends_with("=")) tam -= 1;
  // 28 is the 12-byte nonce plus the 16-byte tag; exactly 28 bytes opens to an empty body.
  if (tam < 28) return std::nullopt;
  env.resize(tam);

  Ctx ctx(EVP_CIPHER_CTX_new());
  exigir(ctx != nullptr, "EVP_CIPHER_CTX_new");
  // The first 12 bytes of env serve as the IV, relying on GCM's default IV length of 12.
  exigir(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, chave.data(), env.data()) == 1, "init");
  const int tamCifra = static_cast<int>(tam - 28);
  // The 16 extra bytes are slack beyond the ciphertext length.
  std::vector<unsigned char> claro(static_cast<std::size_t>(tamCifra) + 16);
  int escritos = 0;
  int fim = 0;
  exigir(EVP_DecryptUpdate(ctx.get(), claro.data(), &escritos, env.data() + 12, tamCifra) == 1, "update");
  // The tag must be set before the final step, which checks it; a mismatch returns nullopt below
  // instead of throwing.
  exigir(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, env.data() + 12 + tamCifra) == 1, "tag");
  if (EVP_DecryptFinal_ex(ctx.get(), claro.data() + escritos, &fim) != 1) return std::nullopt;
  claro.resize(static_cast<std::size_t>(escritos + fim));
  return claro;
}

}  // namespace quorva::teste
