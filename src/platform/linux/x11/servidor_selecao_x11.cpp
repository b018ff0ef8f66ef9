#include "platform/linux/x11/servidor_selecao_x11.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/x11/propriedade_x11.h"
#include "platform/linux/x11/texto_latin1.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

// The pairs of a MULTIPLE request read at most.
constexpr long kMaximoPares = 64;

// X timestamps wrap around every 49.7 days: a is not earlier than b when it lies in the half of
// the circle after b.
bool naoAntes(Time a, Time b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) >= 0;
}

RespostaSelecao bytes(Atom tipo, std::shared_ptr<const std::string> dados) {
  return RespostaSelecao{tipo, 8, std::move(dados), {}};
}

}  // namespace

void ServidorSelecaoX11::assumir(ConteudoSelecao conteudo, Time quando) {
  conteudo_ = std::move(conteudo);
  desde_ = quando;
}

std::vector<long> ServidorSelecaoX11::alvos() const {
  const AtomosSelecaoX11& a = atomos_;
  if (conteudo_->arquivos) {
    return {static_cast<long>(a.targets), static_cast<long>(a.timestamp), static_cast<long>(a.multiple),
            static_cast<long>(a.uriList), static_cast<long>(a.gnome),     static_cast<long>(a.utf8)};
  }
  return {static_cast<long>(a.targets), static_cast<long>(a.timestamp),  static_cast<long>(a.multiple),
          static_cast<long>(a.utf8),    static_cast<long>(a.textoPlano), static_cast<long>(XA_STRING),
          static_cast<long>(a.texto)};
}

std::optional<RespostaSelecao> ServidorSelecaoX11::responder(Atom alvo) const {
  if (!conteudo_) return std::nullopt;
  const AtomosSelecaoX11& a = atomos_;
  const ConteudoSelecao& c = *conteudo_;
  if (alvo == a.targets) return RespostaSelecao{XA_ATOM, 32, nullptr, alvos()};
  if (alvo == a.timestamp) return RespostaSelecao{XA_INTEGER, 32, nullptr, {static_cast<long>(desde_)}};
  if (alvo == a.utf8) return bytes(a.utf8, c.texto);
  if (c.arquivos) {
    if (alvo == a.uriList) return bytes(a.uriList, c.uris);
    if (alvo == a.gnome) return bytes(a.gnome, c.gnome);
    return std::nullopt;
  }
  // TEXT lets the owner choose the encoding.
  if (alvo == a.texto) return bytes(a.utf8, c.texto);
  if (alvo == a.textoPlano) return bytes(a.textoPlano, c.texto);
  if (alvo == XA_STRING) return bytes(XA_STRING, std::make_shared<const std::string>(utf8ParaLatin1(*c.texto)));
  return std::nullopt;
}

bool ServidorSelecaoX11::entregar(Window janela, Atom propriedade, const RespostaSelecao& r, bool incr) {
  if (r.formato == 32) {
    XChangeProperty(d_, janela, propriedade, r.tipo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(r.itens.data()), static_cast<int>(r.itens.size()));
    return true;
  }
  const std::string& dados = *r.bytes;
  if (dados.size() <= pedaco_) {
    XChangeProperty(d_, janela, propriedade, r.tipo, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
    return true;
  }
  if (!incr) return false;
  // A requestor asking again into the same property gave up on the earlier transfer.
  const auto anterior = std::ranges::find_if(
      envios_, [&](const Envio& e) { return e.janela == janela && e.propriedade == propriedade; });
  if (anterior != envios_.end()) encerrar(anterior);
  if (envios_.size() >= kMaximoEnviosIncr) return false;
  // Told before the INCR property is written, so that its deletion cannot go unseen.
  if (janela != janela_) XSelectInput(d_, janela, PropertyChangeMask);
  const long tamanho = static_cast<long>(dados.size());
  XChangeProperty(d_, janela, propriedade, atomos_.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&tamanho), 1);
  envios_.push_back(Envio{janela, propriedade, r.tipo, r.bytes, 0, Relogio::now()});
  return true;
}

bool ServidorSelecaoX11::multiplos(const XSelectionRequestEvent& e) {
  const auto p = lerPropriedadeX11(d_, e.requestor, e.property, kMaximoPares * 2);
  if (!p || p->formato != 32 || p->itens < 2) return false;
  const auto* lidos = reinterpret_cast<const long*>(p->dados.get());
  std::vector<long> pares(lidos, lidos + (p->itens & ~1UL));
  for (std::size_t i = 0; i < pares.size(); i += 2) {
    const auto alvo = static_cast<Atom>(pares[i]);
    const auto propriedade = static_cast<Atom>(pares[i + 1]);
    const auto r = alvo == atomos_.multiple || propriedade == None ? std::nullopt : responder(alvo);
    // Inside MULTIPLE each answer goes in one piece; a failed one is marked with None.
    if (!r || !entregar(e.requestor, propriedade, *r, false)) pares[i + 1] = None;
  }
  XChangeProperty(d_, e.requestor, e.property, p->tipo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pares.data()), static_cast<int>(pares.size()));
  return true;
}

void ServidorSelecaoX11::notificar(const XSelectionRequestEvent& e, Atom propriedade) {
  XEvent r{};
  r.xselection.type = SelectionNotify;
  r.xselection.display = d_;
  r.xselection.requestor = e.requestor;
  r.xselection.selection = e.selection;
  r.xselection.target = e.target;
  r.xselection.property = propriedade;
  r.xselection.time = e.time;
  XSendEvent(d_, e.requestor, False, NoEventMask, &r);
}

void ServidorSelecaoX11::aoPedir(const XSelectionRequestEvent& e) {
  expirar();
  if (e.requestor == None) return;
  const bool vale = conteudo_ && e.owner == janela_ && e.selection == atomos_.clipboard &&
                    (e.time == CurrentTime || naoAntes(e.time, desde_));
  // Obsolete clients give no property: ICCCM has the answer go into the one named as the target.
  const Atom propriedade = e.property == None ? e.target : e.property;
  bool entregue = false;
  if (vale && e.target == atomos_.multiple) {
    // MULTIPLE names its pairs in the property: without one there is nothing to convert.
    entregue = e.property != None && multiplos(e);
  } else if (vale) {
    const auto r = responder(e.target);
    entregue = r && entregar(e.requestor, propriedade, *r, true);
  }
  notificar(e, entregue ? propriedade : None);
}

void ServidorSelecaoX11::aoLimpar(const XSelectionClearEvent& e) {
  // A notice that refers to an earlier ownership of ours is late news.
  if (e.window == janela_ && e.selection == atomos_.clipboard && naoAntes(e.time, desde_)) conteudo_.reset();
}

void ServidorSelecaoX11::aoMudarPropriedade(const XPropertyEvent& e) {
  if (e.state != PropertyDelete) return;
  const auto it = std::ranges::find_if(
      envios_, [&](const Envio& v) { return v.janela == e.window && v.propriedade == e.atom; });
  if (it == envios_.end()) return;
  const std::size_t n = std::min(pedaco_, it->dados->size() - it->enviados);
  XChangeProperty(d_, it->janela, it->propriedade, it->tipo, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->dados->data() + it->enviados), static_cast<int>(n));
  it->enviados += n;
  it->passo = Relogio::now();
  // The empty piece just written ends the transfer.
  if (n == 0) encerrar(it);
}

void ServidorSelecaoX11::expirar() {
  const auto agora = Relogio::now();
  for (auto it = envios_.begin(); it != envios_.end();) {
    if (agora - it->passo < kEsperaEnvioIncr) {
      ++it;
      continue;
    }
    const auto i = it - envios_.begin();
    encerrar(it);
    it = envios_.begin() + i;
  }
}

void ServidorSelecaoX11::encerrar(std::vector<Envio>::iterator it) {
  const Window janela = it->janela;
  envios_.erase(it);
  const bool outro = std::ranges::any_of(envios_, [&](const Envio& v) { return v.janela == janela; });
  if (!outro && janela != janela_) XSelectInput(d_, janela, NoEventMask);
}

}  // namespace quorva
