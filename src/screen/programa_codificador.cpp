/*
 * Checks the extracted program before a start: first the platform's folder and file rules, then
 * the SHA-256 of the file's contents. The hash is skipped when the opened file's identity equals
 * the last one that matched. The mutex serializes the hashing and the cached identity.
 */
#include "screen/programa_codificador.h"

#include <array>

#include <openssl/evp.h>

#include "base/sha256.h"

namespace quorva {

ProgramaCodificador::ProgramaCodificador(std::filesystem::path caminho, std::string sha256)
    : caminho_(std::move(caminho)), sha256_(std::move(sha256)) {}

Erro ProgramaCodificador::conferir() {
  if (auto e = conferirPastaDePrograma(caminho_.parent_path())) return e;
  auto aberto = abrirProgramaConfiavel(caminho_);
  if (!aberto) return aberto.erro();
  std::lock_guard lk(mu_);
  if (conferido_ == aberto->identidade) return {};
  const EstadoSha256 resumo = novoSha256();
  if (!resumo) return falhou(std::string(kFalhaSha256));
  std::array<std::uint8_t, 64 * 1024> buf{};
  for (;;) {
    // The hash is read from the same opened file whose identity was taken, so the bytes checked
    // are the bytes of that file.
    auto n = aberto->arquivo->ler(buf);
    if (!n) return n.erro();
    if (*n == 0) break;
    if (EVP_DigestUpdate(resumo.get(), buf.data(), *n) != 1) return falhou(std::string(kFalhaSha256));
  }
  auto hex = hexSha256(resumo.get());
  if (!hex) return hex.erro();
  if (*hex != sha256_) {
    // A mismatch forgets the cached identity, so no earlier success can let a later check skip the
    // hash.
    conferido_.reset();
    return falhou("o programa " + caminho_.string() + " não é o que o agente traz");
  }
  conferido_ = aberto->identidade;
  return {};
}

}  // namespace quorva
