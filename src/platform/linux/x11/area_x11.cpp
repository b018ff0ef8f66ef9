/*
 * Serves the clipboard of the desktop's current display through a SelecaoX11 that is reopened when
 * the display's generation changes or the selection has ended. Readers first ask for the owner's
 * offers, then convert to the best known target within a read limit. Writers take ownership of the
 * selection with the new content. The change count keeps growing across reopenings, because each
 * reopening adds what the old selection counted plus one.
 */
#include "platform/linux/x11/area_x11.h"

#include <utility>

#include "platform/linux/x11/texto_latin1.h"
#include "platform/linux/x11/uri_arquivos.h"

namespace quorva {
namespace {

// The formats named in a diagnostic or listed by formatos().
constexpr std::size_t kMaximoFormatos = 40;

Falha indisponivel() { return Falha{"a área de transferência não está disponível"}; }

// A list cut at the read limit loses its last, partial line.
std::string_view linhasInteiras(const Conversao& c) {
  std::string_view s = c.bytes;
  // Truncated input is kept up to its last newline. With no newline, rfind gives npos, and npos +
  // 1 wraps to 0, so nothing is kept.
  if (c.cortada) s = s.substr(0, s.rfind('\n') + 1);
  return s;
}

std::string juntar(const std::vector<std::string>& nomes) {
  std::string r;
  for (const auto& n : nomes) {
    if (!r.empty()) r += ',';
    r += n;
  }
  return r;
}

}  // namespace

AreaTransferenciaX11::AreaTransferenciaX11(EstadoMesaX11& estado) : estado_(estado) {
  // Owner changes count from now on.
  selecao();
}

SelecaoX11* AreaTransferenciaX11::selecao() {
  if (!estado_.conexao()) return nullptr;
  // The current selection is kept while it is open and on the same display generation.
  if (selecao_ && !selecao_->encerrada() && estado_.geracao() == geracao_) return selecao_.get();
  if (selecao_) {
    // Another display, or the same one after a loss: whatever it holds counts as a change.
    mudancasAnteriores_ += ultimasMudancas_ + 1;
    ultimasMudancas_ = 0;
    selecao_.reset();
  }
  geracao_ = estado_.geracao();
  selecao_ = SelecaoX11::abrir(estado_.alvo());
  return selecao_.get();
}

std::uint32_t AreaTransferenciaX11::sequencia() {
  if (auto* s = selecao()) {
    if (const auto n = s->mudancas()) ultimasMudancas_ = *n;
  }
  // The sum is cut to 32 bits. When mudancas gives nothing, the last count it gave is used.
  return static_cast<std::uint32_t>(mudancasAnteriores_ + ultimasMudancas_);
}

Resultado<std::string> AreaTransferenciaX11::lerTexto() {
  auto* s = selecao();
  if (!s) return indisponivel();
  auto ofertas = s->ofertas(0);
  if (!ofertas) return ofertas.falha();
  // Having no owner reads as empty text, not as a failure.
  if (!ofertas->temDono) return std::string();
  std::vector<AlvoSelecao> candidatos;
  if (ofertas->nomes) {
    // In order of preference, UTF-8 first, among the targets the owner lists.
    for (const auto a : {AlvoSelecao::utf8, AlvoSelecao::textoPlano, AlvoSelecao::string, AlvoSelecao::texto}) {
      if (ofertas->conhecidos.contains(a)) candidatos.push_back(a);
    }
  } else {
    // An owner that does not answer TARGETS may still know the common ones.
    candidatos = {AlvoSelecao::utf8, AlvoSelecao::string};
  }
  for (const auto a : candidatos) {
    auto c = s->converter(a, kLeituraMaximaTexto);
    if (!c) return c.falha();
    // A refused target moves on to the next one, while a failed conversion ends the read.
    if (c->recusada) continue;
    // When the conversion reports Latin-1, the bytes are converted to UTF-8 within the same limit.
    if (c->latin1) return latin1ParaUtf8(c->bytes, kLeituraMaximaTexto);
    return std::move(c->bytes);
  }
  // When the owner listed targets and refused every one of them, the read fails. No usable listed
  // target, or an owner without TARGETS that refused both, gives empty text.
  if (ofertas->nomes && !candidatos.empty()) return Falha{"o dono da área de transferência não entregou o texto"};
  return std::string();
}

Erro AreaTransferenciaX11::gravarTexto(std::string_view texto) {
  auto* s = selecao();
  if (!s) return indisponivel();
  return s->assumir(ConteudoSelecao::deTexto(texto));
}

Erro AreaTransferenciaX11::gravarArquivos(const std::vector<std::string>& caminhos) {
  auto* s = selecao();
  if (!s) return indisponivel();
  return s->assumir(ConteudoSelecao::deArquivos(caminhos));
}

Resultado<std::optional<std::vector<std::string>>> AreaTransferenciaX11::arquivosDiretos() {
  using Lista = std::optional<std::vector<std::string>>;
  auto* s = selecao();
  if (!s) return indisponivel();
  auto ofertas = s->ofertas(0);
  if (!ofertas) return ofertas.falha();
  if (!ofertas->temDono) return Lista();
  // Without TARGETS the only way to know is to ask.
  if (ofertas->nomes && !ofertas->conhecidos.contains(AlvoSelecao::uriList)) return Lista();
  auto c = s->converter(AlvoSelecao::uriList, kLeituraMaximaTexto);
  if (!c) return c.falha();
  if (c->recusada) return Lista();
  // nullopt means no uri-list was given. Any list returned came from the owner's uri-list, however
  // few paths it holds.
  return Lista(caminhosDaListaDeUris(linhasInteiras(*c), kMaximoArquivosLista));
}

Resultado<std::vector<std::string>> AreaTransferenciaX11::arquivosDoDono() {
  auto* s = selecao();
  // Even without a display, the failure text keeps the same shape, with ? for the offers and the
  // owner.
  if (!s) return Falha{"sem lista de arquivos no objeto (" + indisponivel().texto + "); oferece: ?; dono: ?"};
  std::string motivo;
  // Offers are read with up to kMaximoFormatos names, for the diagnostic.
  auto ofertas = s->ofertas(kMaximoFormatos);
  if (!ofertas) {
    motivo = ofertas.falha().texto;
  } else if (!ofertas->temDono || (ofertas->nomes && !ofertas->conhecidos.contains(AlvoSelecao::gnome))) {
    motivo = "x-special/gnome-copied-files não oferecido";
  } else if (auto c = s->converter(AlvoSelecao::gnome, kLeituraMaximaTexto); !c) {
    motivo = c.falha().texto;
  } else if (c->recusada) {
    motivo = "x-special/gnome-copied-files recusado";
  } else if (auto lista = caminhosDaListaGnome(linhasInteiras(*c), kMaximoArquivosLista)) {
    return std::move(*lista);
  } else {
    motivo = "x-special/gnome-copied-files sem \"copy\" nem \"cut\"";
  }
  // The offers read ? when unknown or when the owner gives no TARGETS names, empty when there is
  // no owner, and otherwise the names joined by commas.
  std::string oferece = "?";
  if (ofertas && !ofertas->temDono) {
    oferece.clear();
  } else if (ofertas && ofertas->nomes) {
    oferece = juntar(*ofertas->nomes);
  }
  return Falha{"sem lista de arquivos no objeto (" + motivo + "); oferece: " + oferece + "; dono: " + s->dono()};
}

std::vector<std::string> AreaTransferenciaX11::formatos() {
  auto* s = selecao();
  if (!s) return {};
  auto ofertas = s->ofertas(kMaximoFormatos);
  // Gives an empty list when reading the offers failed or the owner does not answer TARGETS.
  if (!ofertas || !ofertas->nomes) return {};
  return std::move(*ofertas->nomes);
}

}  // namespace quorva
