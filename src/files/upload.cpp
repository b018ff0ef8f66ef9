#include "files/upload.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <openssl/evp.h>

#include "base/formato.h"
#include "base/registro.h"
#include "files/abertura.h"
#include "files/caminhos.h"
#include "files/gravacao_lateral.h"
#include "files/recusa.h"
#include "base/sha256.h"

namespace quorva {

namespace {

constexpr std::string_view kAcimaDoLimite = "tamanho acima do limite permitido neste computador";
constexpr std::string_view kNaoGravou = "não foi possível gravar o arquivo neste computador: ";
constexpr std::string_view kTransferenciaDesconhecida =
    "o computador não tem mais esta transferência aberta; envie o arquivo de novo";
constexpr std::string_view kPedidoInvalido = "pedido de envio inválido: tamanho ou posição negativos";
constexpr const char* kSemSha256 = "falha ao calcular o SHA-256";
constexpr std::uint8_t kEtiquetaEnvio = 2;
constexpr std::size_t kCabecalhoEnvio = 5;

void responderNaoGravou(const ContextoArquivos& c, std::uint32_t r, const Falha& f) {
  responderErro(c.canal, r, std::string(kNaoGravou) + f.texto);
}

// A failure to reach the target after it was judged: a refusal (a link swapped in meanwhile) is
// answered like one; anything else with its own text.
void responderAbertura(const ContextoArquivos& c, std::uint32_t r, const std::string& p, const Falha& f) {
  if (ehRecusa(f)) return bloqueado(c, "put", f, r, p);
  responderErro(c.canal, r, f.texto);
}

// Downloads share the table; only an upload has a write buffer.
bool ehEnvio(const xfer& t) { return !t.w.empty(); }

// The size a resumed upload to `final` starts from; -1 when there is nothing to continue.
std::int64_t tamanhoParaRetomar(const PoliticaCaminhos& politica, const std::string& final) {
  const std::string nome = ultimoElemento(politica.estilo(), final);
  if (nome.empty()) return -1;
  auto pasta = abrirPastaParaLer(politica, pai(politica.estilo(), final));
  return pasta ? tamanhoRetomavel(**pasta, nome) : -1;
}

struct Resumo {
  std::string sha;
  std::int64_t tamanho = 0;
};

// The SHA-256 of the whole file from its first byte, read through `buffer`.
Resultado<Resumo> resumirArquivo(ArquivoAberto& f, std::span<std::uint8_t> buffer) {
  EstadoSha256 h = novoSha256();
  if (!h) return Falha{kSemSha256};
  if (Erro e = f.posicionar(0)) return *e;
  Resumo resumo;
  for (;;) {
    auto n = f.ler(buffer);
    if (!n) return n.falha();
    if (*n == 0) break;
    EVP_DigestUpdate(h.get(), buffer.data(), *n);
    resumo.tamanho += static_cast<std::int64_t>(*n);
  }
  auto sha = hexSha256(h.get());
  if (!sha) return sha.falha();
  resumo.sha = std::move(*sha);
  return resumo;
}

}  // namespace

void pq(const ContextoArquivos& c, std::uint32_t r, const std::string& p) {
  auto final = c.politica.checar(p, false);
  if (!final) return bloqueado(c, "pq", final.falha(), r, p);
  responder(c.canal, {{"t", "pq"}, {"r", r}, {"size", tamanhoParaRetomar(c.politica, *final)}});
}

void putStart(const ContextoArquivos& c, std::uint32_t r, const std::string& p, std::int64_t size, std::int64_t off) {
  auto final = c.politica.checar(p, true);
  if (!final) return bloqueado(c, "put", final.falha(), r, p);
  if (size < 0 || off < 0) return responderErro(c.canal, r, kPedidoInvalido);
  const std::int64_t limite = c.politica.limitePutBytes();
  if (limite > 0 && size > limite) {
    logar(formatar("política: put de %d bytes acima do limite de %d", size, limite));
    return responderErro(c.canal, r, kAcimaDoLimite);
  }
  // An upload still open under this number must not write into the file after the new one opens it.
  if (auto anterior = c.xfers.tirar(r)) anterior->close();

  // Only a new upload is hashed as it arrives; a resumed one is read back at its end.
  EstadoSha256 sha{nullptr, EVP_MD_CTX_free};
  if (off == 0 && !(sha = novoSha256())) return responderErro(c.canal, r, kSemSha256);

  auto destino = GravacaoLateral::preparar(c.politica, *final);
  if (!destino) return responderAbertura(c, r, p, destino.falha());
  // A resumed upload continues the agent's side file; without one, the target is the partial copy.
  auto aberto = off == 0 ? destino->abrirNovo() : destino->retomar(off);
  if (!aberto) return responderAbertura(c, r, p, aberto.falha());

  auto t = std::make_shared<xfer>();
  t->f = std::move(aberto->arquivo);
  t->w.resize(kBufferEnvio);
  t->limit = limite;
  t->written = off;
  t->h = std::move(sha);
  if (aberto->lateral) {
    t->concluir = [g = std::make_shared<GravacaoLateral>(std::move(*destino))] { return g->concluir(); };
  }
  c.xfers.guardar(r, std::move(t));
  responder(c.canal, {{"t", "pa"}, {"r", r}});
}

void dadosEnvio(const ContextoArquivos& c, std::span<const std::uint8_t> mensagem) {
  if (mensagem.size() <= kCabecalhoEnvio || mensagem[0] != kEtiquetaEnvio) return;
  const std::uint32_t r = (std::uint32_t{mensagem[1]} << 24) | (std::uint32_t{mensagem[2]} << 16) |
                          (std::uint32_t{mensagem[3]} << 8) | std::uint32_t{mensagem[4]};
  auto t = c.xfers.achar(r);
  if (!t || !ehEnvio(*t) || t->cancel) return;
  const auto dados = mensagem.subspan(kCabecalhoEnvio);
  const auto n = static_cast<std::int64_t>(dados.size());
  if (t->limit > 0 && (t->written > t->limit || n > t->limit - t->written)) {
    t->close();
    c.xfers.remover(r, t);
    logar("política: envio interrompido (limite put_max_mb)");
    return responderErro(c.canal, r, kAcimaDoLimite);
  }
  auto escritos = t->escrever(dados);
  if (!escritos) {
    logar(formatar("envio: erro ao gravar o arquivo: %v", escritos.falha().texto));
    t->close();
    c.xfers.remover(r, t);
    return responderNaoGravou(c, r, escritos.falha());
  }
  t->written += static_cast<std::int64_t>(*escritos);
}

void putEnd(const ContextoArquivos& c, std::uint32_t r) {
  auto t = c.xfers.achar(r);
  if (!t || !ehEnvio(*t)) {
    logar(formatar("envio: fim recebido de uma transferência desconhecida (id %d)", r));
    return responderErro(c.canal, r, kTransferenciaDesconhecida);
  }
  c.xfers.remover(r, t);
  auto f = t->entregar();
  if (!f) return responderNaoGravou(c, r, f.falha());

  // A resumed upload's digest covers the bytes written before it too, read back through the same
  // handle; the buffer is free again once the data is out.
  Resumo resumo{.sha = {}, .tamanho = t->written};
  if (t->h) {
    auto sha = hexSha256(t->h.get());
    if (!sha) return responderErro(c.canal, r, sha.falha().texto);
    resumo.sha = std::move(*sha);
  } else {
    auto lido = resumirArquivo(**f, t->w);
    if (!lido) return responderErro(c.canal, r, lido.falha().texto);
    resumo = std::move(*lido);
  }
  // A failed close may mean lost data: the target is left as it was.
  if (Erro e = (*f)->fechar()) return responderNaoGravou(c, r, *e);
  if (t->concluir) {
    if (Erro e = t->concluir()) return responderErro(c.canal, r, e->texto);
  }
  responder(c.canal, {{"t", "pr"}, {"r", r}, {"sha", resumo.sha}, {"size", resumo.tamanho}});
}

}  // namespace quorva
