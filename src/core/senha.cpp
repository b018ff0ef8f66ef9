/*
 * Hashes access passwords with PBKDF2-HMAC-SHA256 into lowercase hex, salted with a fixed prefix
 * plus the given ID, so equal passwords hash differently for different IDs. senhaConfere hashes
 * the offered password and compares the result with hashesIguais, which does not stop at the first
 * difference. validarSenhaNova checks a candidate by code points rather than bytes.
 */
#include "core/senha.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <new>
#include <stdexcept>

#include "base/hex.h"
#include "core/implantacao.h"
#include "base/utf8.h"

namespace quorva {

std::string hashPW(std::string_view id, std::string_view senha) {
  std::string sal(kPrefixoSalSenha);
  sal += id;
  // PKCS5_PBKDF2_HMAC takes int lengths, so larger inputs are refused here instead of being cut by
  // the casts below.
  if (senha.size() > INT_MAX || sal.size() > INT_MAX) throw std::length_error("hashPW: entrada grande demais");
  std::array<unsigned char, 32> derivada{};
  if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                        static_cast<int>(sal.size()), kIteracoesSenha, EVP_sha256(), static_cast<int>(derivada.size()),
                        derivada.data()) != 1) {
    // With fixed, valid parameters the only way this fails is an allocation failure inside OpenSSL.
    throw std::bad_alloc();
  }
  return hexMinusculo(derivada);
}

bool hashesIguais(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool senhaConfere(std::string_view id, std::string_view senha, std::string_view hashEmVigor) {
  if (hashEmVigor.empty()) return false;
  return hashesIguais(hashPW(id, senha), hashEmVigor);
}

Erro validarSenhaNova(std::string_view senha) {
  std::size_t quantos = 0;
  bool soEspaco = true;
  bool espacoNoInicio = false;
  bool espacoNoFim = false;
  // Counts code points, so "éééééééé" is 16 bytes but 8 characters and passes. An invalid sequence
  // counts as one character and never as a space.
  for (std::size_t i = 0; i < senha.size();) {
    const CodePoint cp = lerCodePoint(senha, i);
    const bool espaco = cp.valido && ehEspacoUnicode(cp.valor);
    if (i == 0) espacoNoInicio = espaco;
    espacoNoFim = espaco;
    soEspaco = soEspaco && espaco;
    ++quantos;
    i += cp.tamanho;
  }
  // soEspaco stays true for the empty string, which then fails here with the length message, as
  // does a password made only of spaces.
  if (soEspaco || quantos < 8) return falhou("a senha precisa ter pelo menos 8 caracteres");
  if (espacoNoInicio || espacoNoFim) return falhou("a senha não pode começar nem terminar com espaço");
  return {};
}

}  // namespace quorva
