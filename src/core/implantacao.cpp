/*
 * Loads deployment settings. The file is read with a size cap and parsed, then each top-level key
 * is checked and applied over the build-time defaults. Each key has its own reader, which
 * type-checks the value and writes the destination field only when the whole value is valid. The
 * first error stops the load and becomes the result, so a caller gets either a complete
 * Implantacao or none.
 */
#include "core/implantacao.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "core/erro_json.h"
#include "core/senha.h"
#include "platform/arquivos.h"

namespace quorva {
namespace {

using nlohmann::json;

// Build-time defaults, chosen for the shipped product and overridden per deployment.
const char* const kBrokersPadrao[] = {"ssl://broker.emqx.io:8883", "ssl://broker.hivemq.com:8883"};
const char* const kStunPadrao[] = {"stun:stun.l.google.com:19302", "stun:stun1.l.google.com:19302",
                                   "stun:stun.cloudflare.com:3478"};

// The file is small by nature; anything bigger is not a settings file.
constexpr std::size_t kLimiteArquivo = 64 * 1024;

// Every message names the file and the key, e.g. implantacao.json: "stun" deve ser uma lista de
// textos.
Falha erroChave(std::string_view chave, std::string_view problema) {
  return Falha{"implantacao.json: \"" + std::string(chave) + "\" " + std::string(problema)};
}

Erro lerTexto(const json& v, std::string_view chave, std::string& destino) {
  if (!v.is_string()) return erroChave(chave, "deve ser um texto");
  destino = v.get<std::string>();
  return {};
}

Erro lerLista(const json& v, std::string_view chave, std::vector<std::string>& destino) {
  if (!v.is_array()) return erroChave(chave, "deve ser uma lista de textos");
  // Built in a local and moved in only at the end, so a bad item never leaves a half-filled list
  // in destino.
  std::vector<std::string> lista;
  for (const auto& item : v) {
    // Empty strings are refused as items; an empty list passes here, and only brokers adds a rule
    // against it.
    if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
      return erroChave(chave, "deve ser uma lista de textos não vazios");
    }
    lista.push_back(item.get<std::string>());
  }
  destino = std::move(lista);
  return {};
}

bool hexMinusculo64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Erro lerChaves(const json& v, std::map<std::string, std::string>& destino) {
  if (!v.is_object()) return erroChave("chaves_atualizacao", "deve ser um objeto com \"k1\" e \"k2\"");
  // The map is replaced whole: an object with only "k1" leaves no "k2", and {} leaves no keys.
  std::map<std::string, std::string> chaves;
  for (const auto& [nome, valor] : v.items()) {
    const std::string caminho = "chaves_atualizacao." + nome;
    if (nome != "k1" && nome != "k2") return erroChave(caminho, "não é uma chave conhecida");
    if (!valor.is_string()) return erroChave(caminho, "deve ser um texto");
    // The original text is what gets stored; decoding only proves it is standard base64 of exactly
    // 32 bytes.
    const auto bytes = decodificarBase64Padrao(valor.get_ref<const std::string&>());
    if (!bytes.ok() || bytes->size() != 32) {
      return erroChave(caminho, "deve ser uma chave pública Ed25519 de 32 bytes em base64");
    }
    chaves[nome] = valor.get<std::string>();
  }
  destino = std::move(chaves);
  return {};
}

Erro aplicar(const json& doc, Implantacao& impl) {
  // nlohmann::json keeps object keys sorted, so keys are checked alphabetically, and the error
  // reported is that of the first bad key in that order, not in the file's order.
  for (const auto& [chave, valor] : doc.items()) {
    Erro e;
    if (chave == "brokers") {
      e = lerLista(valor, chave, impl.brokers);
      if (!e && impl.brokers.empty()) e = erroChave(chave, "precisa de pelo menos um endereço");
    } else if (chave == "stun") {
      e = lerLista(valor, chave, impl.stun);
    } else if (chave == "senha_padrao") {
      std::string senha;
      e = lerTexto(valor, chave, senha);
      if (!e) {
        if (Erro regra = validarSenhaNova(senha)) {
          e = erroChave(chave, "recusada: " + regra->texto);
        } else {
          impl.senhaPadrao = std::move(senha);
        }
      }
    } else if (chave == "chaves_atualizacao") {
      e = lerChaves(valor, impl.chavesAtualizacao);
    } else if (chave == "host_atualizacao") {
      e = lerTexto(valor, chave, impl.hostAtualizacao);
    } else if (chave == "ftp_host_padrao") {
      e = lerTexto(valor, chave, impl.ftpHostPadrao);
    } else if (chave == "ftp_usuario_padrao") {
      e = lerTexto(valor, chave, impl.ftpUsuarioPadrao);
    } else if (chave == "digest_autorizacao") {
      e = lerTexto(valor, chave, impl.digestAutorizacao);
      // Empty is accepted and means no authorization digest; anything else must be exactly 64
      // characters of 0-9a-f, so uppercase hex is refused.
      if (!e && !impl.digestAutorizacao.empty() && !hexMinusculo64(impl.digestAutorizacao)) {
        e = erroChave(chave, "deve ter 64 caracteres hexadecimais minúsculos");
      }
    } else {
      e = erroChave(chave, "não é uma chave conhecida");
    }
    if (e) return e;
  }
  return {};
}

}  // namespace

Implantacao implantacaoPadrao() {
  Implantacao impl;
  impl.brokers.assign(std::begin(kBrokersPadrao), std::end(kBrokersPadrao));
  impl.stun.assign(std::begin(kStunPadrao), std::end(kStunPadrao));
  return impl;
}

Resultado<Implantacao> carregarImplantacao(const std::filesystem::path& pasta) {
  // Reads at most 64 KiB (65536 bytes). A read failure is refused, while a missing file comes back
  // as an empty optional.
  const auto lido = lerArquivoConfiavel(pasta / kArquivoImplantacao, kLimiteArquivo);
  if (!lido.ok()) return Falha{"implantacao.json recusado: " + lido.falha().texto};
  Implantacao impl = implantacaoPadrao();
  // No file: the defaults as they are.
  if (!lido->has_value()) return impl;

  json doc;
  try {
    doc = json::parse(**lido);
  } catch (const json::exception& e) {
    return Falha{"implantacao.json inválido: " + descreverErroJson(e)};
  }
  if (!doc.is_object()) return Falha{"implantacao.json inválido: o conteúdo não é um objeto JSON"};
  if (Erro e = aplicar(doc, impl)) return *e;
  return impl;
}

}  // namespace quorva
