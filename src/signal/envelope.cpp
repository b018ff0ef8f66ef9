#include "signal/envelope.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/base64.h"
#include "base/hex.h"
#include "base/posse.h"
#include "core/erro_json.h"

namespace quorva {
namespace {

constexpr std::string_view kFalhaAutenticacao = "falha de autenticação";
// zlib selects raw DEFLATE (no header, no checksum) by a negative window size; 32 KiB window.
constexpr int kJanelaDeflateBruto = -15;
constexpr int kNivelDeflate = 9;

// ---- C handles ----

using CtxCifra = PosseC<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
// A stream set up by inflateInit2/deflateInit2 is ended by inflateEnd/deflateEnd.
using FimInflate = PosseC<z_stream, inflateEnd>;
using FimDeflate = PosseC<z_stream, deflateEnd>;

// Fetched once: the implicit fetch behind EVP_aes_256_gcm() costs a lookup on every call.
const EVP_CIPHER* aesGcm() {
  static const PosseC<EVP_CIPHER, EVP_CIPHER_free> cifra(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
  return cifra.get();
}

// The OpenSSL error queue is per thread: empty it so one failure does not leak into the next call.
Falha falhaCripto(std::string_view etapa) {
  std::string texto = "cifra: ";
  texto += etapa;
  if (const unsigned long e = ERR_get_error(); e != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    texto += ": ";
    texto += buf;
  }
  ERR_clear_error();
  return Falha{std::move(texto)};
}

Falha falhaZlib(const z_stream& zs, int codigo) {
  std::string texto = "inflate: ";
  texto += zs.msg != nullptr ? zs.msg : zError(codigo);
  return Falha{std::move(texto)};
}

// ---- JSON reading ----

enum class Campo { nenhum, t, from, sid, ts, sdp, name, pw };

Campo campoDe(std::string_view chave) {
  if (chave == "t") return Campo::t;
  if (chave == "from") return Campo::from;
  if (chave == "sid") return Campo::sid;
  if (chave == "ts") return Campo::ts;
  if (chave == "sdp") return Campo::sdp;
  if (chave == "name") return Campo::name;
  if (chave == "pw") return Campo::pw;
  return Campo::nenhum;
}

// Streams the document instead of building a tree: nested values of unknown members are skipped
// without being stored, so a deeply nested body costs one bit per level, not a node.
class LeitorMsg {
 public:
  using json = nlohmann::json;

  explicit LeitorMsg(Msg& m) : m_(m) {}

  const std::string& erro() const { return erro_; }

  bool null() { return raiz(); }  // a null member counts as absent
  bool boolean(bool) { return raiz() && tipoErrado(); }
  bool number_integer(json::number_integer_t v) { return raiz() && inteiro(v); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (v > static_cast<json::number_unsigned_t>(INT64_MAX)) return raiz() && tipoErrado();
    return raiz() && inteiro(static_cast<std::int64_t>(v));
  }
  bool number_float(json::number_float_t, const json::string_t&) { return raiz() && tipoErrado(); }
  bool string(json::string_t& v) {
    if (!raiz()) return false;
    if (profundidade_ != 1) return true;
    std::string* destino = texto();
    if (destino != nullptr) {
      *destino = std::move(v);
      return true;
    }
    return campo_ == Campo::ts ? tipoErrado() : true;
  }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return abre(); }
  bool start_array(std::size_t) { return raiz() && abre(); }
  bool end_object() { return fecha(); }
  bool end_array() { return fecha(); }
  bool key(json::string_t& k) {
    if (profundidade_ == 1) campo_ = campoDe(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    erro_ = "json: " + descreverErroJson(e);
    return false;
  }

 private:
  // A value at depth 0 other than an object start means the document is not an object.
  bool raiz() {
    if (profundidade_ > 0) return true;
    erro_ = "json: a mensagem não é um objeto";
    return false;
  }

  bool abre() {
    if (profundidade_ == 1 && campo_ != Campo::nenhum) return tipoErrado();
    ++profundidade_;
    return true;
  }
  bool fecha() {
    --profundidade_;
    return true;
  }

  bool inteiro(std::int64_t v) {
    if (profundidade_ != 1) return true;
    if (campo_ == Campo::ts) {
      m_.TS = v;
      return true;
    }
    return tipoErrado();
  }

  std::string* texto() {
    switch (campo_) {
      case Campo::t: return &m_.T;
      case Campo::from: return &m_.From;
      case Campo::sid: return &m_.Sid;
      case Campo::sdp: return &m_.SDP;
      case Campo::name: return &m_.Name;
      case Campo::pw: return &m_.Pw;
      case Campo::ts:
      case Campo::nenhum: return nullptr;
    }
    return nullptr;
  }

  // Only members of the message are checked; the value of an unknown member may be anything.
  bool tipoErrado() {
    if (profundidade_ != 1 || campo_ == Campo::nenhum) return true;
    erro_ = campo_ == Campo::ts ? "json: \"ts\" deve ser um inteiro de 64 bits"
                                : "json: os membros de texto devem ser textos";
    return false;
  }

  Msg& m_;
  std::string erro_;
  int profundidade_ = 0;
  Campo campo_ = Campo::nenhum;
};

Resultado<Msg> lerJson(std::string_view texto) {
  Msg m;
  LeitorMsg leitor(m);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(texto.begin(), texto.end(), &leitor);
  } catch (const std::exception& e) {
    return Falha{"json: " + descreverErroJson(e)};
  }
  if (!ok) return Falha{leitor.erro().empty() ? std::string("json: documento inválido") : leitor.erro()};
  return m;
}

// ---- DEFLATE ----

static_assert(std::has_single_bit(kLimiteInflado));

// Reads at most kLimiteInflado bytes; a stream that goes on past that is cut, not an error.
Resultado<std::vector<char>> inflar(std::span<const unsigned char> comprimido) {
  z_stream zs{};
  if (const int r = inflateInit2(&zs, kJanelaDeflateBruto); r != Z_OK) return falhaZlib(zs, r);
  const FimInflate guarda(&zs);

  // Signalling JSON deflates about 3:1. Sizes are powers of two so that doubling lands exactly on
  // the limit, and the vector is reserved exactly: no block larger than the limit is ever taken.
  std::vector<char> saida;
  std::size_t tamanho = std::bit_ceil(std::clamp<std::size_t>(comprimido.size() * 4, 1024, kLimiteInflado));
  saida.reserve(tamanho);
  saida.resize(tamanho);
  zs.next_in = const_cast<Bytef*>(comprimido.data());  // zlib's API is not const-correct
  zs.avail_in = static_cast<uInt>(comprimido.size());
  std::size_t produzidos = 0;
  for (;;) {
    if (produzidos == saida.size()) {
      if (saida.size() == kLimiteInflado) break;
      tamanho = std::min(saida.size() * 2, kLimiteInflado);
      saida.reserve(tamanho);
      saida.resize(tamanho);
    }
    zs.next_out = reinterpret_cast<Bytef*>(saida.data() + produzidos);
    zs.avail_out = static_cast<uInt>(saida.size() - produzidos);
    const int r = inflate(&zs, Z_NO_FLUSH);
    produzidos = saida.size() - zs.avail_out;
    if (r == Z_STREAM_END) break;
    if (r == Z_OK) continue;
    // Room for output was left, so a buffer error means the input ended inside the stream.
    if (r == Z_BUF_ERROR) return Falha{"inflate: fluxo DEFLATE incompleto"};
    return falhaZlib(zs, r);
  }
  saida.resize(produzidos);
  return saida;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Msg& m) {
  os << "Msg{t=\"" << m.T << "\" from=\"" << m.From << "\" sid=\"" << m.Sid << "\" ts=" << m.TS << " sdp=\""
     << m.SDP << "\" name=\"" << m.Name << "\" pw=";
  if (m.Pw.empty()) return os << "\"\"}";
  return os << "(" << m.Pw.size() << " bytes)}";
}

std::string topicFor(std::string_view id) {
  static constexpr std::string_view kPrefixo = "quorva-topic:";
  std::string entrada;
  entrada.reserve(kPrefixo.size() + id.size());
  entrada.append(kPrefixo).append(id);
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(entrada.data(), entrada.size(), resumo, &tamanho, EVP_sha256(), nullptr) != 1 || tamanho != 32) {
    ERR_clear_error();
    throw std::runtime_error("SHA-256 indisponível");
  }
  return "qrv" + hexMinusculo(std::span<const unsigned char>(resumo, 15));  // 15 bytes, 30 hex digits
}

std::string topicoMqtt(std::string_view topicoComputador) {
  std::string t = "radiruzizo/v1/";
  t.append(topicoComputador).append("/s");
  return t;
}

std::string jsonMsg(const Msg& m) {
  nlohmann::ordered_json j;
  j["t"] = m.T;
  j["from"] = m.From;
  if (!m.Sid.empty()) j["sid"] = m.Sid;
  j["ts"] = m.TS;
  if (!m.SDP.empty()) j["sdp"] = m.SDP;
  if (!m.Name.empty()) j["name"] = m.Name;
  if (!m.Pw.empty()) j["pw"] = m.Pw;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Resultado<std::string> seal(const ChaveComputador& chave, const Msg& m) {
  const std::string json = jsonMsg(m);

  z_stream zs{};
  if (deflateInit2(&zs, kNivelDeflate, Z_DEFLATED, kJanelaDeflateBruto, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Falha{"deflate: não foi possível iniciar"};
  }
  const FimDeflate guarda(&zs);
  const uLong limite = deflateBound(&zs, json.size());
  if (limite > static_cast<uLong>(INT_MAX) - kTamanhoNonce - kTamanhoTag) return Falha{"deflate: mensagem grande demais"};

  // The envelope is built in one buffer: deflate writes behind the nonce, GCM encrypts in place.
  std::vector<unsigned char> env(kTamanhoNonce + limite + kTamanhoTag);
  unsigned char* const corpo = env.data() + kTamanhoNonce;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
  zs.avail_in = static_cast<uInt>(json.size());
  zs.next_out = corpo;
  zs.avail_out = static_cast<uInt>(limite);
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) return Falha{"deflate: falha ao comprimir"};
  const int n = static_cast<int>(limite - zs.avail_out);

  if (RAND_bytes(env.data(), kTamanhoNonce) != 1) return falhaCripto("sem números aleatórios");
  const CtxCifra ctx(EVP_CIPHER_CTX_new());
  if (!ctx || aesGcm() == nullptr ||
      EVP_EncryptInit_ex(ctx.get(), aesGcm(), nullptr, chave.data(), env.data()) != 1) {
    return falhaCripto("não foi possível preparar AES-256-GCM");
  }
  int escritos = 0;
  int finais = 0;
  if (EVP_EncryptUpdate(ctx.get(), corpo, &escritos, corpo, n) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), corpo + escritos, &finais) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTamanhoTag, corpo + n) != 1) {
    return falhaCripto("falha ao cifrar");
  }
  return base64Padrao(std::span<const unsigned char>(env.data(), kTamanhoNonce + n + kTamanhoTag));
}

Resultado<Msg> open(const ChaveComputador& chave, std::string_view selado) {
  auto decodificado = decodificarBase64Padrao(selado);
  if (!decodificado) return decodificado.falha();
  std::vector<unsigned char>& env = *decodificado;
  if (env.size() < kTamanhoNonce + kTamanhoTag) return Falha{"curta"};
  if (env.size() > static_cast<std::size_t>(INT_MAX)) return Falha{"longa demais"};

  const int n = static_cast<int>(env.size() - kTamanhoNonce - kTamanhoTag);
  unsigned char* const corpo = env.data() + kTamanhoNonce;
  const CtxCifra ctx(EVP_CIPHER_CTX_new());
  if (!ctx || aesGcm() == nullptr ||
      EVP_DecryptInit_ex(ctx.get(), aesGcm(), nullptr, chave.data(), env.data()) != 1) {
    return falhaCripto("não foi possível preparar AES-256-GCM");
  }
  int escritos = 0;
  int finais = 0;
  if (EVP_DecryptUpdate(ctx.get(), corpo, &escritos, corpo, n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTamanhoTag, corpo + n) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), corpo + escritos, &finais) != 1) {
    ERR_clear_error();
    return Falha{std::string(kFalhaAutenticacao)};
  }

  auto inflado = inflar(std::span<const unsigned char>(corpo, static_cast<std::size_t>(n)));
  if (!inflado) return inflado.falha();
  return lerJson(std::string_view(inflado->data(), inflado->size()));
}

}  // namespace quorva
