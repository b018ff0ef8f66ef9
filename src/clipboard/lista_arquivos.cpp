#include "clipboard/lista_arquivos.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/formato.h"
#include "base/linhas.h"
#include "base/registro.h"
#include "base/utf8.h"

namespace quorva {
namespace {

// The answer of the first two ways, read on the desktop task.
struct Leitura {
  bool rodou = false;  // there was a desktop to read
  Resultado<std::vector<std::string>> lista = std::vector<std::string>();
  bool achou = false;  // one of the two ways gave a list
};

void lerNaMesa(AreaTransferencia& area, Leitura& l) {
  l.rodou = true;
  auto diretos = area.arquivosDiretos();
  if (!diretos) {
    l.lista = diretos.falha();
    return;
  }
  if (*diretos) {
    l.lista = std::move(**diretos);
    l.achou = true;
    return;
  }
  // The owner's error only matters to the log when every way failed; formatos() covers that.
  if (auto dono = area.arquivosDoDono(); dono && !dono->empty()) {
    l.lista = std::move(*dono);
    l.achou = true;
  }
}

std::string substituirCrlf(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
    s += texto[i];
  }
  return s;
}

}  // namespace

Resultado<std::vector<std::string>> arquivosDaAreaDeTransferencia(AmbienteArea& a) {
  auto leitura = std::make_shared<Leitura>();
  if (!a.mesa.naMesa([leitura](AreaTransferencia* area) {
        if (area) lerNaMesa(*area, *leitura);
      }) ||
      !leitura->rodou) {
    return std::vector<std::string>();
  }
  if (!leitura->lista || leitura->achou) return std::move(leitura->lista);

  auto comoUsuario = arquivosComoUsuario(a.processos, a.executavel, a.tempos.limiteComoUsuario);
  if (!comoUsuario) {
    logar("área de transferência (arquivos como usuário):", comoUsuario.falha().texto);
    logFormatosAreaTransf(a.mesa);
    return std::vector<std::string>();
  }
  return comoUsuario;
}

void logFormatosAreaTransf(TarefaMesa& mesa) {
  auto formatos = std::make_shared<std::vector<std::string>>();
  if (!mesa.naMesa([formatos](AreaTransferencia* area) {
        if (area) *formatos = area->formatos();
      })) {
    return;
  }
  if (formatos->empty()) return;
  std::string lista;
  for (const auto& f : *formatos) {
    if (!lista.empty()) lista += ',';
    lista += f;
  }
  logLinha(formatar(kFormatosSemLista, lista));
}

Resultado<std::vector<std::string>> arquivosComoUsuario(Processos& processos, const std::filesystem::path& executavel,
                                                        std::chrono::milliseconds limite) {
  PedidoProcesso pedido;
  pedido.argv = {executavel.string(), "cliplist"};
  pedido.limite = limite;
  pedido.limiteSaida = kMaximoSaidaCliplist;
  auto saida = processos.executarComoUsuario(pedido);
  if (!saida) return saida.falha();
  return listaDoAjudante(*saida);
}

Resultado<std::vector<std::string>> listaDoAjudante(const SaidaProcesso& saida) {
  if (saida.tempoEsgotado) return Falha{"tempo esgotado ao ler a lista como usuário"};
  if (saida.saidaExcedida) return Falha{"saída grande demais ao ler a lista como usuário"};
  const std::string texto = substituirCrlf(saida.saida);
  if (saida.codigo != 0) return Falha{formatar("ajudante do usuário: %s", std::string(aparar(texto)))};
  std::vector<std::string> caminhos;
  paraCadaLinha(texto, [&](std::string_view linha) {
    if (const auto limpa = aparar(linha); !limpa.empty()) caminhos.emplace_back(limpa);
  });
  return caminhos;
}

}  // namespace quorva
