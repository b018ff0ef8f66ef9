#include "clipboard/acesso_area.h"

#include <cerrno>
#include <functional>

#include "base/erro_sistema.h"
#include "base/registro.h"
#include "files/caminhos.h"
#include "files/passagem.h"

namespace quorva {
namespace {

constexpr int kTentativas = 3;

// One write on the desktop task; no desktop or no answer in time is the "did not answer" error.
Erro gravarNaMesa(TarefaMesa& mesa, const std::function<Erro(AreaTransferencia&)>& gravar) {
  Erro erro = falhou(std::string(kSemRespostaArea));
  // The closure may outlive this call when the desktop task is late: it writes its own copy.
  auto resultado = std::make_shared<Erro>(erro);
  const bool rodou = mesa.naMesa([gravar, resultado](AreaTransferencia* area) {
    if (area) *resultado = gravar(*area);
  });
  return rodou ? *resultado : erro;
}

// Up to three attempts, logging each retry with the previous error.
Erro comTentativas(AmbienteArea& a, std::string_view rotulo, std::chrono::milliseconds espera,
                   const std::function<Erro(AreaTransferencia&)>& gravar) {
  Erro erro;
  for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
    if (tentativa > 1) {
      logLinha(formatar("área de transferência (%s): tentando de novo (%d/3): %v", rotulo, tentativa, erro->texto));
      a.esperar(espera);
    }
    erro = gravarNaMesa(a.mesa, gravar);
    if (!erro) return {};
  }
  return erro;
}

}  // namespace

std::uint32_t sequenciaAreaTransf(TarefaMesa& mesa) {
  auto seq = std::make_shared<std::uint32_t>(0);
  if (!mesa.naMesa([seq](AreaTransferencia* area) {
        if (area) *seq = area->sequencia();
      })) {
    return 0;
  }
  return *seq;
}

Resultado<std::string> textoDaAreaDeTransferencia(TarefaMesa& mesa) {
  auto texto = std::make_shared<Resultado<std::string>>(std::string());
  if (!mesa.naMesa([texto](AreaTransferencia* area) {
        if (area) *texto = area->lerTexto();
      })) {
    return std::string();
  }
  return *texto;
}

Erro definirTextoNaAreaDeTransferencia(AmbienteArea& a, std::string_view texto) {
  // The clipboard's text ends at its first zero unit: such a text cannot be put there whole.
  if (texto.find('\0') != std::string_view::npos) return falhou(textoErrno(EINVAL));
  const auto copia = std::make_shared<const std::string>(texto);
  if (Erro e = comTentativas(a, "texto", a.tempos.esperaTexto,
                             [copia](AreaTransferencia& area) { return area.gravarTexto(*copia); })) {
    return e;
  }
  a.memoria.ultimoTexto.trocar(copia);
  a.memoria.ultimaEscrita = a.memoria.agora();
  return {};
}

Erro definirArquivosNaAreaDeTransferencia(AmbienteArea& a, const std::vector<std::string>& caminhos) {
  Disco& disco = a.disco();
  for (const auto& c : caminhos) {
    if (!dentroDaPassagem(disco, c)) return falhou(textoErrno(EACCES));
  }
  // What is pasted is what the paths lead to: a link placed in the area must not lead out of it.
  const auto area = disco.caminhoFinal(disco.areaPassagem());
  std::vector<std::string> finais;
  for (const auto& c : caminhos) {
    auto final = disco.caminhoFinal(c);
    if (!final) return final.falha();
    if (!area || !abaixo(disco.estilo(), *final, *area) || abaixo(disco.estilo(), *area, *final)) {
      return falhou(textoErrno(EACCES));
    }
    finais.push_back(std::move(*final));
  }
  if (Erro e = comTentativas(a, "arquivos", a.tempos.esperaArquivos,
                             [finais](AreaTransferencia& area) { return area.gravarArquivos(finais); })) {
    return e;
  }
  a.memoria.ultimaEscrita = a.memoria.agora();
  return {};
}

}  // namespace quorva
