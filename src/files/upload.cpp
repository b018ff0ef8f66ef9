#include "files/upload.h"

#include <memory>
#include <optional>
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
constexpr std::string_view kPosicaoAlemDoTamanho = "pedido de envio inválido: posição além do tamanho do arquivo";
constexpr std::string_view kEnviosDemais =
    "há envios demais em andamento nesta conexão; espere um terminar ou cancele um antes de enviar outro arquivo";
constexpr std::string_view kArquivoConcluindo =
    "o envio anterior deste arquivo ainda está sendo conferido; tente de novo quando ele terminar";
constexpr std::string_view kNumeroConcluindo =
    "o envio anterior com este número ainda está sendo conferido; use outro número";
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

// Why an upload under r to `final` cannot start now, or nothing. The table changes meanwhile only by
// uploads ending, which would not make the answer wrong: pe and put arrive on this same thread.
std::optional<std::string_view> impedimento(const Transferencias& xfers, std::uint32_t r, const std::string& final) {
  if (xfers.contar([&](std::uint32_t n, const xfer& t) { return n == r && t.concluindo; }) > 0) {
    return kNumeroConcluindo;
  }
  // Its side file is being read back and then moved over the target: a new upload there would
  // write into it meanwhile.
  if (xfers.contar([&](std::uint32_t, const xfer& t) { return t.concluindo && t.alvo == final; }) > 0) {
    return kArquivoConcluindo;
  }
  // One under r is replaced, so it leaves a place.
  if (xfers.contar([&](std::uint32_t n, const xfer& t) { return n != r && t.ehEnvio(); }) >= kEnviosAbertos) {
    return kEnviosDemais;
  }
  return std::nullopt;
}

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

// The SHA-256 of the upload's whole file from its first byte, read piece by piece so that close
// may come between two (the read then fails and the upload ends).
Resultado<Resumo> resumirArquivo(xfer& t) {
  EstadoSha256 h = novoSha256();
  if (!h) return Falha{kSemSha256};
  if (Erro e = t.comArquivo([](ArquivoAberto& f) { return f.posicionar(0); })) return *e;
  std::vector<std::uint8_t> buffer(kBufferEnvio);
  Resumo resumo;
  for (;;) {
    auto n = t.comArquivo([&](ArquivoAberto& f) { return f.ler(buffer); });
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

// The digest and size of the whole stored file. A new upload's digest was computed as the data
// arrived; a resumed one's covers the bytes written before it too, so its file is read back.
Resultado<Resumo> resumir(xfer& t) {
  if (!t.h) return resumirArquivo(t);
  auto sha = hexSha256(t.h.get());
  if (!sha) return sha.falha();
  return Resumo{std::move(*sha), t.written};
}

// What the last step of pe gives.
struct Fim {
  enum class Tipo { pronto, fechado, falhou } tipo = Tipo::pronto;
  std::string erro;  // the text of er, for falhou
};

// The last step of pe, under the upload's lock so that close from another task comes before it
// (nothing is done) or after the file is in place: closes the file and moves it over the target.
Fim finalizar(xfer& t) {
  std::lock_guard lk(t.mu);
  if (!t.f) return {Fim::Tipo::fechado, {}};
  Erro fechou = t.f->fechar();
  t.f.reset();
  // A failed close may mean lost data: the target is left as it was.
  if (fechou) return {Fim::Tipo::falhou, std::string(kNaoGravou) + fechou->texto};
  if (t.concluir) {
    if (Erro e = t.concluir()) return {Fim::Tipo::falhou, e->texto};
  }
  return {};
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
  // Resuming continues a file of the declared size; a start beyond it would only make the file
  // larger than declared (and so off <= size <= the cap, and the data's check covers off + data).
  if (off > size) return responderErro(c.canal, r, kPosicaoAlemDoTamanho);
  const std::int64_t limite = c.politica.limitePutBytes();
  if (limite > 0 && size > limite) {
    logar(formatar("política: put de %d bytes acima do limite de %d", size, limite));
    return responderErro(c.canal, r, kAcimaDoLimite);
  }
  if (auto motivo = impedimento(c.xfers, r, *final)) return responderErro(c.canal, r, *motivo);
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
  t->capacidadeW = kBufferEnvio;
  t->alvo = *final;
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
  if (!t || !t->ehEnvio() || t->cancel || t->concluindo) return;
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

std::shared_ptr<xfer> putEnd(const ContextoArquivos& c, std::uint32_t r) {
  auto t = c.xfers.achar(r);
  if (!t || !t->ehEnvio() || t->concluindo) {
    logar(formatar("envio: fim recebido de uma transferência desconhecida (id %d)", r));
    responderErro(c.canal, r, kTransferenciaDesconhecida);
    return nullptr;
  }
  if (Erro e = t->terminarDados()) {
    c.xfers.remover(r, t);
    responderNaoGravou(c, r, *e);
    return nullptr;
  }
  return t;
}

void concluirEnvio(const ContextoArquivos& c, std::uint32_t r, const std::shared_ptr<xfer>& t) {
  auto resumo = resumir(*t);
  if (!resumo) {
    if (t->cancel) return;  // closed meanwhile, which is why the file could not be read
    t->close();
    c.xfers.remover(r, t);
    return responderErro(c.canal, r, resumo.falha().texto);
  }
  const Fim fim = finalizar(*t);
  if (fim.tipo == Fim::Tipo::fechado) return;
  // Out of the table before the reply, so the panel's next put finds the place free.
  c.xfers.remover(r, t);
  if (fim.tipo == Fim::Tipo::falhou) return responderErro(c.canal, r, fim.erro);
  responder(c.canal, {{"t", "pr"}, {"r", r}, {"sha", resumo->sha}, {"size", resumo->tamanho}});
}

}  // namespace quorva
