#include "files/passagem.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "base/formato.h"
#include "base/registro.h"
#include "base/tarefas.h"
#include "files/caminhos.h"

namespace quorva {

namespace {

using Relogio = std::chrono::system_clock;

bool iguaisSemCaixa(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Seconds since 1970 of the last whole second at or before t.
std::int64_t segundos(Relogio::time_point t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// The area's own folders: a configured system path, so the existing part is taken as it is; only
// the missing levels are created, each inside the level above.
Resultado<std::unique_ptr<PastaAberta>> abrirCriando(Disco& disco, const std::string& caminho) {
  auto aberta = disco.abrirPasta(caminho);
  if (aberta) return aberta;
  std::string acima = pai(disco.estilo(), caminho);
  if (acima == caminho) return aberta;
  auto pasta = abrirCriando(disco, acima);
  if (!pasta) return pasta;
  return (*pasta)->criarPasta(ultimoElemento(disco.estilo(), caminho));
}

// Newest modification time of an entry of `pasta` and of everything in it, links never entered.
std::int64_t ultimaAlteracaoEm(PastaAberta& pasta, const InfoEntrada& entrada);

std::int64_t maisNovoDentro(PastaAberta& pasta) {
  std::int64_t novo = 0;
  if (auto itens = pasta.listar(true)) {
    for (const auto& i : *itens) novo = std::max(novo, ultimaAlteracaoEm(pasta, i));
  }
  return novo;
}

std::int64_t ultimaAlteracaoEm(PastaAberta& pasta, const InfoEntrada& entrada) {
  std::int64_t novo = entrada.detalhes ? entrada.modificado : 0;
  if (entrada.tipo == TipoEntrada::pasta) {
    if (auto sub = pasta.abrirPasta(entrada.nome)) novo = std::max(novo, maisNovoDentro(**sub));
  }
  return novo;
}

}  // namespace

std::string pastaSaida(Disco& disco) { return juntar(disco.estilo(), disco.areaPassagem(), "saida"); }

Resultado<std::unique_ptr<PastaAberta>> abrirPastaSaida(Disco& disco) {
  auto area = abrirCriando(disco, disco.areaPassagem());
  if (!area) return area;
  return (*area)->criarPastaPrivada("saida");
}

bool terminaEmZip(std::string_view nome) {
  constexpr std::string_view zip = ".zip";
  return nome.size() >= zip.size() && iguaisSemCaixa(nome.substr(nome.size() - zip.size()), zip);
}

bool dentroDaPassagem(Disco& disco, std::string_view caminho) {
  const EstiloCaminho estilo = disco.estilo();
  const std::string area = disco.areaPassagem();
  const std::string limpo = limpar(estilo, caminho);
  // Inside the area and not the area itself (abaixo compares as this system does: letter case
  // ignored on Windows, exact on POSIX).
  return abaixo(estilo, limpo, area) && !abaixo(estilo, area, limpo);
}

void limparPacotesAntigos(PastaAberta& pasta, std::chrono::seconds idade, Relogio::time_point agora) {
  auto itens = pasta.listar(true);
  if (!itens) return;
  const std::int64_t corte = segundos(agora - idade);
  for (const auto& i : *itens) {
    if (i.tipo == TipoEntrada::pasta || !i.detalhes || i.modificado >= corte || !terminaEmZip(i.nome)) continue;
    std::ignore = pasta.apagarArquivo(i.nome);
  }
}

void limparPacotesAntigos(Disco& disco, const std::string& pasta, std::chrono::seconds idade,
                          Relogio::time_point agora) {
  if (auto aberta = disco.abrirPasta(pasta)) limparPacotesAntigos(**aberta, idade, agora);
}

int limparPassagem(Disco& disco, Relogio::time_point agora) {
  auto area = disco.abrirPasta(disco.areaPassagem());
  if (!area) return 0;
  auto itens = (*area)->listar(true);
  if (!itens) return 0;
  const std::int64_t corte = segundos(agora - kIdadePassagem);
  int apagados = 0;
  for (const auto& i : *itens) {
    if (iguaisSemCaixa(i.nome, "saida")) {
      // Opened inside the area, so a "saida" swapped for a link is left alone.
      if (auto saida = (*area)->abrirPasta(i.nome)) limparPacotesAntigos(**saida, kIdadePacoteSaida, agora);
      continue;
    }
    if (!i.detalhes || i.modificado > corte) continue;
    if (ultimaAlteracaoEm(**area, i) > corte) continue;
    if (!(*area)->apagarArvore(i.nome)) ++apagados;
  }
  return apagados;
}

std::int64_t ultimaAlteracao(Disco& disco, const std::string& caminho) {
  const std::string nome = ultimoElemento(disco.estilo(), caminho);
  if (nome.empty()) {
    auto raiz = disco.abrirPasta(caminho);
    return raiz ? maisNovoDentro(**raiz) : 0;
  }
  auto acima = disco.abrirPasta(pai(disco.estilo(), caminho));
  if (!acima) return 0;
  auto entrada = (*acima)->detalhes(nome);
  return entrada ? ultimaAlteracaoEm(**acima, *entrada) : 0;
}

void vigiaLimpezaPassagem(Disco& disco, std::stop_token parar) {
  do {
    if (int n = limparPassagem(disco, Relogio::now()); n > 0) {
      logar(formatar("pasta de passagem: %d item(ns) com mais de 48 h apagado(s)", n));
    }
  } while (!dormirOuParar(parar, kPeriodoLimpeza));
}

}  // namespace quorva
