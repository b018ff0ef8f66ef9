#include "files/download.h"

#include <algorithm>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include <openssl/evp.h>

#include "base/formato.h"
#include "base/posse.h"
#include "base/registro.h"
#include "files/abertura.h"
#include "files/caminhos.h"
#include "files/passagem.h"
#include "files/recusa.h"
#include "base/sha256.h"

namespace quorva {
namespace {

constexpr std::uint8_t kTagDownload = 1;
constexpr std::size_t kCabecalho = 5;  // tag and request number

// The package a refused path names in the outgoing folder, opened level by level below that folder
// without following a link, and kept only when the file opened really is such a package: a link or
// a swapped folder planted in the area must not serve what it points to.
Resultado<std::unique_ptr<ArquivoAberto>> abrirPacoteDeSaida(Disco& disco, const std::string& limpo,
                                                              const Falha& recusaOriginal) {
  const EstiloCaminho estilo = disco.estilo();
  const std::string saida = pastaSaida(disco);
  auto pasta = disco.abrirPasta(saida);
  if (!pasta) return pasta.falha();
  std::unique_ptr<PastaAberta> atual = std::move(*pasta);
  std::string_view resto = std::string_view(limpo).substr(saida.size() + 1);
  const char sep = separador(estilo);
  for (auto corte = resto.find(sep); corte != std::string_view::npos; corte = resto.find(sep)) {
    auto sub = atual->abrirPasta(resto.substr(0, corte));
    if (!sub) return sub.falha();
    atual = std::move(*sub);
    resto.remove_prefix(corte + 1);
  }
  auto arquivo = atual->abrirArquivo(resto);
  if (!arquivo) return arquivo.falha();
  // The handle's path as the system reports it, in the canonical form the outgoing folder is in.
  auto final = (*arquivo)->caminhoFinal();
  auto normal = final ? normalizar(estilo, *final) : Resultado<std::string>(recusaOriginal);
  if (!normal || !ehPacoteDeSaida(disco, *normal)) return recusaOriginal;
  return std::move(*arquivo);
}

// The file a get names, opened and judged; on failure the reply is sent here and nothing returned.
std::unique_ptr<ArquivoAberto> abrirDownload(const ContextoArquivos& c, std::uint32_t r, const std::string& p) {
  auto final = c.politica.checar(p, false);
  Resultado<std::unique_ptr<ArquivoAberto>> arquivo = Falha{};
  if (final) {
    arquivo = abrirParaLer(c.politica, *final);
  } else {
    const std::string limpo = limpar(c.politica.estilo(), p);
    if (!ehPacoteDeSaida(c.politica.disco(), limpo)) {
      bloqueado(c, "get", final.falha(), r, p);
      return nullptr;
    }
    arquivo = abrirPacoteDeSaida(c.politica.disco(), limpo, final.falha());
  }
  if (!arquivo) {
    if (ehRecusa(arquivo.falha())) {
      bloqueado(c, "get", arquivo.falha(), r, p);
    } else {
      responderErro(c.canal, r, arquivo.falha().texto);
    }
    return nullptr;
  }
  return std::move(*arquivo);
}

// The transfer's file, read unless close took it away meanwhile (which ends the download).
Resultado<std::size_t> lerDe(xfer& t, std::span<std::uint8_t> destino) {
  return t.comArquivo([&](ArquivoAberto& f) { return f.ler(destino); });
}

Resultado<std::int64_t> tamanhoDe(xfer& t) {
  return t.comArquivo([](ArquivoAberto& f) { return f.tamanho(); });
}

// Feeds the first `off` bytes to the digest, which also moves the read position there; a shorter
// file is digested whole.
void resumirInicio(xfer& t, EVP_MD_CTX* resumo, std::int64_t off, std::span<std::uint8_t> buffer) {
  while (off > 0 && !t.cancel) {
    const auto pedir = static_cast<std::size_t>(std::min<std::int64_t>(off, static_cast<std::int64_t>(buffer.size())));
    auto lido = lerDe(t, buffer.first(pedir));
    if (!lido || *lido == 0) return;
    EVP_DigestUpdate(resumo, buffer.data(), *lido);
    off -= static_cast<std::int64_t>(*lido);
  }
}

// With acknowledgements: waits while more than the window is unacknowledged. False when the panel
// stopped acknowledging for longer than desistencia (logged).
bool esperarJanela(xfer& t, std::int64_t posicao, std::int64_t tamanho, std::chrono::milliseconds desistencia) {
  const auto inicio = std::chrono::steady_clock::now();
  while (posicao - t.acked.load() > kJanelaDownload && !t.cancel) {
    if (std::chrono::steady_clock::now() - inicio > desistencia) {
      logLinha(formatar("download: o painel parou de confirmar a gravação (%d de %d bytes); desistindo", t.acked.load(),
                        tamanho));
      return false;
    }
    std::this_thread::sleep_for(kPassoEspera);
  }
  return true;
}

}  // namespace

void get(const ContextoArquivos& c, std::uint32_t r, const std::string& p, std::int64_t off, bool fc,
         std::chrono::milliseconds desistencia) {
  auto arquivo = abrirDownload(c, r, p);
  if (!arquivo) return;
  // A negative offset would start the data before the file; it is read as a download from the start,
  // and gh says so.
  off = std::max<std::int64_t>(off, 0);
  auto t = std::make_shared<xfer>();
  t->f = std::move(arquivo);
  t->acked = off;
  c.xfers.guardar(r, t);
  GuardaEscopo encerrar([&] {
    t->close();
    c.xfers.remover(r, t);
  });

  auto tamanho = tamanhoDe(*t);
  EstadoSha256 resumo = novoSha256();
  if (!tamanho || !resumo) {
    responderErro(c.canal, r, tamanho ? "não foi possível calcular o SHA-256" : tamanho.falha().texto);
    return;
  }
  std::vector<std::uint8_t> mensagem(kCabecalho + kPedacoDownload);
  mensagem[0] = kTagDownload;
  mensagem[1] = static_cast<std::uint8_t>(r >> 24);
  mensagem[2] = static_cast<std::uint8_t>(r >> 16);
  mensagem[3] = static_cast<std::uint8_t>(r >> 8);
  mensagem[4] = static_cast<std::uint8_t>(r);
  const std::span<std::uint8_t> pedaco = std::span(mensagem).subspan(kCabecalho);

  resumirInicio(*t, resumo.get(), off, pedaco);
  responder(c.canal, {{"t", "gh"}, {"r", r}, {"size", *tamanho}, {"off", off}});

  std::int64_t posicao = off;  // the file offset reached before the chunk in hand
  while (!t->cancel) {
    auto lido = lerDe(*t, pedaco);
    if (!lido || *lido == 0) break;
    EVP_DigestUpdate(resumo.get(), pedaco.data(), *lido);
    if (fc && !esperarJanela(*t, posicao, *tamanho, desistencia)) return;
    while (!t->cancel && !c.canal.esperarFilaAte(kTetoFilaCanal, kPassoCancelamento)) {
    }
    if (t->cancel) break;
    if (c.canal.enviarBinario(std::span(mensagem.data(), kCabecalho + *lido))) return;
    posicao += static_cast<std::int64_t>(*lido);
  }
  if (t->cancel) return;
  auto sha = hexSha256(resumo.get());
  if (!sha) return responderErro(c.canal, r, sha.falha().texto);
  responder(c.canal, {{"t", "ge"}, {"r", r}, {"sha", *sha}});
}

void fc(Transferencias& xfers, std::uint32_t r, std::int64_t off) {
  auto t = xfers.achar(r);
  if (!t) return;
  std::int64_t atual = t->acked.load();
  while (off > atual && !t->acked.compare_exchange_weak(atual, off)) {
  }
}

void cancel(Transferencias& xfers, std::uint32_t r) {
  if (auto t = xfers.tirar(r)) t->close();
}

bool ehPacoteDeSaida(Disco& disco, std::string_view caminhoLimpo) {
  const EstiloCaminho estilo = disco.estilo();
  const std::string saida = pastaSaida(disco);
  return caminhoLimpo.size() > saida.size() && abaixo(estilo, caminhoLimpo, saida) && terminaEmZip(caminhoLimpo) &&
         caminhoLimpo.find("..") == std::string_view::npos;
}

}  // namespace quorva
