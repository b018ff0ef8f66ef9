/*
 * Paints the chat window and turns its events into edits of the conversation view.
 * ControleChat::aberta stores the window and builds the text measurer; until then pintar, evento
 * and cursor do nothing or return defaults. pintar clips to the list area and calls
 * chatDesenharLista with a copy of the history, then paints the footer and the input field. evento
 * sends keys, clicks and drags to helpers that change the field, the list's scroll and selection,
 * and the current drag kind, and they ask the window for a repaint. The field's horizontal offset
 * is computed while painting and read back when a click or drag turns an x into a caret position.
 */
#include "ui/janela_chat.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ui/chat_msg.h"
#include "ui/escala.h"

namespace quorva {
namespace {

RetanguloUi ret(const Caixa& c) { return {c.x, c.y, c.w, c.h}; }

}  // namespace

// Empty text returns 0 without measuring. Anything else is converted into the reused UTF-8 buffer
// and measured in the message font.
int MedidorChatUi::largura(std::u16string_view trecho) {
  if (trecho.empty()) return 0;
  deUtf16(trecho, utf8_);
  return medidor_.largura(fonteMensagem, utf8_);
}

// The line height is the height of a sample that has both a capital and a descender, in the
// message font.
int MedidorChatUi::alturaLinha() { return medidor_.medir(fonteMensagem, "Ag").h; }

Tamanho MedidorChatUi::medirHora(std::string_view hora, int) {
  const TamanhoUi t = medidor_.medir(fonteHora, hora);
  return {t.w, t.h};
}

// The label is one line: the rectangle only bounds where it is drawn.
int MedidorChatUi::alturaRotulo(std::string_view quem, int) { return medidor_.medir(fonteRotulo, quem).h; }

// The two rectangles are always painted. When the radius shrinks to 0 the ellipses would be empty
// boxes and are skipped. For example, w=10, h=6, r=14 gives r=3 (from h), and then 10 ≥ 6 keeps r
// at 3.
void pintarArred(Pintor& p, const Caixa& c, int raio, CorArgb cor) {
  const PecasArred pecas = arred(c.x, c.y, c.w, c.h, raio);
  for (const Caixa& r : pecas.retangulos) p.retangulo(ret(r), cor);
  if (pecas.r <= 0) return;
  for (const Caixa& e : pecas.elipses) p.elipse(ret(e), cor);
}

// The outer rounded box is painted in the border colour and the inner one in white over it, so
// only a ring of border shows. The inner box must come second.
void chatPintarRodape(Pintor& p, int W, int H, int dpi, bool campoFocado, bool campoComTexto) {
  const chatRegioesRodape r = chatRegioes(W, H, dpi);
  p.retangulo({0, r.topoRodape, W, H - r.topoRodape}, corBrancoChat);
  p.retangulo({0, r.topoRodape, W, 1}, corSeparador);
  const chatContornoCaixa c = chatContorno(r.caixa, campoFocado, dpi);
  pintarArred(p, r.caixa, c.raio, campoFocado ? corBordaFocada : corBordaNormal);
  pintarArred(p, c.interna, c.raioInterno, corBrancoChat);
  const std::array<Ponto, 4> seta = chatSetaEnviar(r.enviar);
  std::array<PontoUi, 4> pontos;
  for (std::size_t i = 0; i < seta.size(); ++i) pontos[i] = {seta[i].x, seta[i].y};
  p.poligono(pontos, campoComTexto ? corSetaAtiva : corSetaInativa);
}

// The thumb height is h²/content, but at least s(24) and at most the list height. The int64
// product keeps large contents from overflowing. For example, with h=400 and content=1600 the
// thumb is 100 high; maximo is 1200, so position 600 puts its top at 300·600/1200 = 150. maximo is
// positive here because content > h was just checked.
std::optional<BarraChat> chatBarra(Tamanho lista, const RolagemChat& r, int dpi) {
  if (lista.h <= 0 || r.alturaConteudo <= lista.h) return std::nullopt;
  const Escala e(dpi);
  const int altura = std::min(
      lista.h, std::max(e.s(24), static_cast<int>(std::int64_t{lista.h} * lista.h / r.alturaConteudo)));
  const int maximo = r.alturaConteudo - lista.h;
  const int topo = static_cast<int>(std::int64_t{lista.h - altura} * std::clamp(r.posicao, 0, maximo) / maximo);
  return BarraChat{{lista.w - e.s(10), 0, e.s(10), lista.h}, {lista.w - e.s(8), topo, e.s(6), altura}};
}

// This maps the thumb's top back into the range of scroll positions. With the numbers above, top
// 150 gives 150·1200/300 = 600. When the thumb fills the whole list, faixa is 0 and the result is
// 0.
int chatPosicaoBarra(Tamanho lista, const RolagemChat& r, int topoPolegar, int dpi) {
  const auto barra = chatBarra(lista, r, dpi);
  if (!barra) return 0;
  const int faixa = lista.h - barra->polegar.h;
  if (faixa <= 0) return 0;
  return static_cast<int>(std::int64_t{topoPolegar} * (r.alturaConteudo - lista.h) / faixa);
}

void chatDesenharLista(Pintor& p, ListaChat& lista, std::span<const chatMsg> historico, Tamanho area,
                       MedidorChat& medidorChat, Medidor& medidor, int dpi) {
  const int W = area.w, H = area.h;
  if (W <= 0 || H <= 0) return;
  const Escala e(dpi);
  p.retangulo({0, 0, W, H}, corBrancoChat);
  // The layout is cached between paints. The scroll is adjusted to the new content height before
  // its position is read.
  if (!lista.layout.serve(W, historico.size())) lista.layout = chatMedir(W, historico, medidorChat, dpi);
  chatAjustarRolagem(lista.rolagem, lista.layout.alturaConteudo, H);
  const int rolagem = lista.rolagem.posicao;
  // An item is visible when its bubble overlaps rows 0 to H after scrolling; touching either edge
  // counts.
  const auto visivel = [&](const chatItem& item) {
    const int topo = item.y - rolagem;
    return topo <= H && topo + item.bh >= 0;
  };

  // All bubbles are painted before any text, so no bubble painted later can cover the labels,
  // lines or times of another item.
  for (const chatItem& item : lista.layout.itens) {
    if (!visivel(item)) continue;
    pintarArred(p, {item.x, item.y - rolagem, item.bw, item.bh}, e.s(14),
                item.m.Cliente ? corBolhaCliente : corBolhaTecnico);
  }

  const int lh = lista.layout.alturaLinha;
  const SelecaoChat& sel = lista.selecao;
  for (int i = 0; i < static_cast<int>(lista.layout.itens.size()); ++i) {
    const chatItem& item = lista.layout.itens[i];
    if (!visivel(item)) continue;
    const int topo = item.y - rolagem;
    const bool cliente = item.m.Cliente;

    // The sender label sits s(14) from the right edge for the client and s(14) from the left for
    // the technician.
    const int xRotulo = cliente ? W - e.s(14) - medidor.largura(fonteRotulo, item.m.Quem) : e.s(14);
    p.texto({xRotulo, topo - e.s(17)}, item.m.Quem, fonteRotulo, corRotulo);

    const CorArgb corTexto = cliente ? corTextoCliente : corTextoTecnico;
    // The result is the part of item i's text inside the selection, or nothing when the selection
    // misses it.
    const auto parte = sel.ativa ? chatParteSelecionada(sel.ancora, sel.foco, i, static_cast<int>(item.u.size()))
                                 : std::nullopt;
    const std::u16string_view u = item.u;
    const int x0 = item.x + e.s(12);
    const auto pedaco = [&](int ini, int fim, int x, int y, CorArgb cor) {
      if (fim > ini) p.texto({x, y}, deUtf16(u.substr(ini, fim - ini)), fonteMensagem, cor);
    };
    // Each line intersects its range with the selected part. For example, line [0,20) and part
    // [5,30) give a=5 and b=20. That paints 0–5 plain, 5–20 on the highlight, and skips the empty
    // piece 20–20.
    for (int k = 0; k < static_cast<int>(item.lin.size()); ++k) {
      const chatLinha& l = item.lin[k];
      const int y = topo + e.s(8) + k * lh;
      const int a = parte ? std::max(l.ini, parte->ini) : 0;
      const int b = parte ? std::min(parte->fim, l.fim) : 0;
      if (!parte || a >= b) {
        pedaco(l.ini, l.fim, x0, y, corTexto);
        continue;
      }
      const int xa = x0 + medidorChat.largura(u.substr(l.ini, a - l.ini));
      const int xb = x0 + medidorChat.largura(u.substr(l.ini, b - l.ini));
      p.retangulo({xa, y, xb - xa, lh}, corRealce);
      pedaco(l.ini, a, x0, y, corTexto);
      pedaco(a, b, xa, y, corTextoSelecionado);
      pedaco(b, l.fim, xb, y, corTexto);
    }

    // Right-aligned in its rectangle, whose top is s(14) above its bottom.
    const int direita = item.x + item.bw - e.s(12);
    // The time's baseline is s(8) above the bubble's bottom edge.
    const int base = topo + item.bh - e.s(8);
    p.texto({direita - medidor.largura(fonteHora, item.m.Hora), base - e.s(14)}, item.m.Hora, fonteHora,
            cliente ? corHoraCliente : corHoraTecnico);
  }

  // The thumb is drawn last, over everything, with radius w/2, so its ends are fully round.
  if (const auto barra = chatBarra(area, lista.rolagem, dpi)) {
    pintarArred(p, barra->polegar, barra->polegar.w / 2, corPolegarBarra);
  }
}

ControleChat::ControleChat(Conversa& conversa, Copiar copiar) : conversa_(conversa), copiar_(std::move(copiar)) {}

// Every open resets the layout and any drag. Only the first open also clears the scroll and
// selection, gives the focus to the field and beeps. It then sets beepDeAbertura_ so that the wake
// following the opening message stays silent.
void ControleChat::aberta(JanelaAberta& janela) {
  janela_ = &janela;
  medidor_ = std::make_unique<MedidorChatUi>(janela.medidor());
  // A new display may have another DPI and fonts: lay out again, keep the rest.
  lista_.layout = {};
  arrasto_ = Arrasto::nenhum;
  lista_.selecao.arrastando = false;
  janelaFocada_ = false;  // shown without taking the focus
  if (abertaAntes_) return;
  abertaAntes_ = true;
  lista_.rolagem = {};
  lista_.selecao = {};
  focoNoCampo_ = true;
  deslocCampo_ = 0;
  janela.beep();
  beepDeAbertura_ = true;
}

// Before any window exists, the 96 DPI baseline is used.
int ControleChat::dpi() const { return janela_ ? janela_->dpi() : 96; }

// The list takes the height above the footer, never negative. It needs janela_ to be set.
Tamanho ControleChat::tamanhoLista() const {
  const TamanhoUi t = janela_->tamanho();
  return {t.w, std::max(0, chatRegioes(t.w, t.h, dpi()).topoRodape)};
}

void ControleChat::pintar(Pintor& p) {
  if (!janela_) return;
  const TamanhoUi t = janela_->tamanho();
  if (t.w <= 0 || t.h <= 0) return;
  const int d = dpi();
  const chatRegioesRodape r = chatRegioes(t.w, t.h, d);
  if (r.topoRodape > 0) {
    p.recorte({0, 0, t.w, r.topoRodape});
    // The history is copied once per paint and shared by the layout and the text drawing.
    const std::vector<chatMsg> historico = conversa_.chatHistorico();
    chatDesenharLista(p, lista_, historico, {t.w, r.topoRodape}, *medidor_, janela_->medidor(), d);
    p.semRecorte();
  }
  chatPintarRodape(p, t.w, t.h, d, campoFocado(), !campo_.emBranco());
  pintarCampo(p, r.campo);
}

// The placeholder shows only while the field is empty and unfocused. Showing it resets the scroll.
void ControleChat::pintarCampo(Pintor& p, const Caixa& c) {
  Medidor& m = janela_->medidor();
  const bool focado = campoFocado();
  p.recorte(ret(c));
  if (campo_.vazio() && !focado) {
    deslocCampo_ = 0;
    p.texto({c.x, c.y}, textoPlaceholder, fonteCampo, corPlaceholder);
    p.semRecorte();
    return;
  }
  // Keeps the caret inside the field (one pixel for the caret itself), scrolling no more than needed.
  const int xCursor = m.largura(fonteCampo, campo_.trecho(0, campo_.cursor()));
  const int total = m.largura(fonteCampo, campo_.texto());
  // For example, with field width 200, util is 199. With total 500, caret at 350 and offset 0, the
  // clamp keeps 0, and 350 > 199 sets the offset to 151, which puts the caret on the last usable
  // pixel.
  const int util = std::max(1, c.w - 1);
  deslocCampo_ = std::clamp(deslocCampo_, 0, std::max(0, total - util));
  if (xCursor < deslocCampo_) deslocCampo_ = xCursor;
  if (xCursor - deslocCampo_ > util) deslocCampo_ = xCursor - util;
  const int x0 = c.x - deslocCampo_;

  // Like an edit control, the selection shows only while the field has the focus.
  if (focado && campo_.temSelecao()) {
    // The selection is painted as a highlight and three text pieces, each placed by measuring the
    // prefix before it.
    const std::size_t ini = campo_.selecaoIni(), fim = campo_.selecaoFim();
    const int xa = x0 + m.largura(fonteCampo, campo_.trecho(0, ini));
    const int xb = x0 + m.largura(fonteCampo, campo_.trecho(0, fim));
    p.retangulo({xa, c.y, xb - xa, c.h}, corSelecaoCampo);
    if (ini > 0) p.texto({x0, c.y}, campo_.trecho(0, ini), fonteCampo, corTextoCampo);
    p.texto({xa, c.y}, campo_.trecho(ini, fim), fonteCampo, corTextoSelecaoCampo);
    if (fim < campo_.tamanho()) p.texto({xb, c.y}, campo_.trecho(fim, campo_.tamanho()), fonteCampo, corTextoCampo);
  } else if (!campo_.vazio()) {
    p.texto({x0, c.y}, campo_.texto(), fonteCampo, corTextoCampo);
  }
  // No timers reach the controller, so the caret does not blink.
  if (focado) p.retangulo({x0 + xCursor, c.y, Escala(dpi()).s(1), c.h}, corTextoCampo);
  p.semRecorte();
}

// A binary search finds the longest prefix whose width is at most d, then rounds to the nearer
// boundary. For example, with prefix widths 0, 7, 14 and 21: d=10 stays at 1 because 14−10 is not
// below 10−7, while d=11 moves to 2. The search uses the offset from the last paint.
std::size_t ControleChat::posicaoNoCampo(int x) {
  const chatRegioesRodape r = chatRegioes(janela_->tamanho().w, janela_->tamanho().h, dpi());
  const int d = x - (r.campo.x - deslocCampo_);
  if (d <= 0) return 0;
  Medidor& m = janela_->medidor();
  const auto largura = [&](std::size_t n) { return m.largura(fonteCampo, campo_.trecho(0, n)); };
  std::size_t lo = 0, hi = campo_.tamanho();
  int larguraLo = 0;
  while (lo < hi) {
    // Rounding meio upward makes lo move on each pass, so the loop ends even when hi = lo + 1.
    const std::size_t meio = (lo + hi + 1) / 2;
    const int w = largura(meio);
    if (w <= d) {
      lo = meio;
      larguraLo = w;
    } else {
      hi = meio - 1;
    }
  }
  if (lo < campo_.tamanho() && largura(lo + 1) - d < d - larguraLo) ++lo;
  return lo;
}

// Returns nothing until aberta has built the measurer.
std::optional<PosicaoChat> ControleChat::acertarLista(int x, int y) {
  if (!medidor_) return std::nullopt;
  MedidorChatUi& m = *medidor_;
  return chatAcertar(lista_.layout, lista_.rolagem.posicao, x, y, dpi(),
                     [&m](std::u16string_view s) { return m.largura(s); });
}

bool ControleChat::sobreBolha(int x, int y) const {
  return std::any_of(lista_.layout.itens.begin(), lista_.layout.itens.end(),
                     [&](const chatItem& item) { return chatSobreBolha(item, lista_.rolagem.posicao, x, y); });
}

// Repaints only when chatRolar reports that the position changed.
void ControleChat::rolarPara(int posicao) {
  if (chatRolar(lista_.rolagem, posicao, tamanhoLista().h)) janela_->invalidar();
}

void ControleChat::focarCampo() {
  focoNoCampo_ = true;
  janela_->invalidar();
}

void ControleChat::evento(const EventoUi& e) {
  if (!janela_) return;
  switch (e.tipo) {
    case EventoUi::Tipo::tamanho:
      janela_->invalidar();
      break;
    case EventoUi::Tipo::botao:
      botao(e);
      break;
    case EventoUi::Tipo::movimento:
      movimento(e);
      break;
    case EventoUi::Tipo::roda:
      rolarPara(chatPosicaoRoda(lista_.rolagem.posicao, e.delta, dpi()));
      break;
    case EventoUi::Tipo::tecla:
      tecla(e);
      break;
    case EventoUi::Tipo::texto:
      // Control characters go nowhere; anything else lands in the field, from the list too.
      if (std::none_of(e.texto.begin(), e.texto.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; })) {
        break;
      }
      focoNoCampo_ = true;
      campo_.inserir(e.texto);
      janela_->invalidar();
      break;
    case EventoUi::Tipo::foco:
      janelaFocada_ = e.ativo;
      // The window's focus goes to the field, unless this very click went to the list.
      if (e.ativo && arrasto_ != Arrasto::lista) focoNoCampo_ = true;
      janela_->invalidar();
      break;
    case EventoUi::Tipo::fechar:
      janela_->fechar();
      break;
    case EventoUi::Tipo::menu:
      if (e.escolha == idMenuCopiar) copiarLista();
      if (e.escolha == idMenuSelecionarTudo) selecionarTudoLista();
      break;
  }
}

// Tab toggles the focus between field and list. When the list has it, only Ctrl+A and Ctrl+C act.
void ControleChat::tecla(const EventoUi& e) {
  if (e.tecla == TeclaUi::tab) {
    focoNoCampo_ = !focoNoCampo_;
    janela_->invalidar();
    return;
  }
  if (focoNoCampo_) return teclaCampo(e);
  if (!e.ctrl || e.tecla != TeclaUi::letra) return;
  if (e.letra == 'a') selecionarTudoLista();
  if (e.letra == 'c') copiarLista();
}

// Cases that change the field break out to the repaint at the end. Cases that return skip it.
// Enter sends, and enviarCampo repaints by itself. Ctrl+X copies before it deletes.
void ControleChat::teclaCampo(const EventoUi& e) {
  switch (e.tecla) {
    case TeclaUi::enter:
      return enviarCampo();
    case TeclaUi::esquerda:
      campo_.esquerda(e.shift);
      break;
    case TeclaUi::direita:
      campo_.direita(e.shift);
      break;
    case TeclaUi::inicio:
      campo_.inicio(e.shift);
      break;
    case TeclaUi::fim:
      campo_.fim(e.shift);
      break;
    case TeclaUi::backspace:
      campo_.apagarAntes();
      break;
    case TeclaUi::apagar:
      campo_.apagarDepois();
      break;
    case TeclaUi::letra:
      if (!e.ctrl) return;
      switch (e.letra) {
        case 'a':
          campo_.selecionarTudo();
          break;
        case 'c':
          // With nothing selected in the field, Ctrl+C there copies the conversation's selection.
          if (lista_.selecao.ativa && !campo_.temSelecao()) return copiarLista();
          return copiarCampo();
        case 'v':
          campo_.colar(janela_->lerAreaTransferencia());
          break;
        case 'x':
          copiarCampo();
          campo_.apagarSelecao();
          break;
        default:
          return;
      }
      break;
    default:
      return;
  }
  janela_->invalidar();
}

// Releasing button 1 ends any drag. Releasing button 3 over the list opens the menu, with Copiar
// enabled only while a selection exists. Only presses of button 1 go further, tested in this
// order: list area, send arrow, input box.
void ControleChat::botao(const EventoUi& e) {
  const TamanhoUi t = janela_->tamanho();
  const int d = dpi();
  const chatRegioesRodape r = chatRegioes(t.w, t.h, d);
  const int x = e.ponto.x, y = e.ponto.y;
  if (!e.pressionado) {
    if (e.botao == 1) {
      arrasto_ = Arrasto::nenhum;
      lista_.selecao.arrastando = false;
    }
    if (e.botao == 3 && y < r.topoRodape) {
      const std::array<ItemMenuUi, 2> itens{ItemMenuUi{idMenuCopiar, "Copiar", lista_.selecao.ativa},
                                            ItemMenuUi{idMenuSelecionarTudo, "Selecionar tudo", true}};
      janela_->abrirMenu(e.ponto, itens);
    }
    return;
  }
  if (e.botao != 1) return;
  if (y < r.topoRodape) return botaoLista(e, r.topoRodape);
  if (chatCliqueEnviar(r.enviar, x, y, d)) {
    enviarCampo();
    return focarCampo();
  }
  if (r.caixa.contem(x, y)) {
    focoNoCampo_ = true;
    campo_.moverPara(posicaoNoCampo(x), e.shift);
    arrasto_ = Arrasto::campo;
    janela_->invalidar();
  }
}

// The scroll bar track is tested first. Grabbing the thumb records where it was taken, so dragging
// does not jump. A click on the track pages toward the click. Any other click gives the focus to
// the list and clears the selection. A drag starts only on a bubble, with anchor equal to focus,
// so nothing is selected until the pointer moves.
void ControleChat::botaoLista(const EventoUi& e, int alturaLista) {
  const int x = e.ponto.x, y = e.ponto.y;
  const Tamanho area{janela_->tamanho().w, alturaLista};
  if (const auto barra = chatBarra(area, lista_.rolagem, dpi()); barra && barra->trilho.contem(x, y)) {
    if (barra->polegar.contem(x, y)) {
      arrasto_ = Arrasto::barra;
      pegaBarra_ = y - barra->polegar.y;
    } else {
      const auto passo = y < barra->polegar.y ? PassoRolagem::paginaAcima : PassoRolagem::paginaAbaixo;
      rolarPara(chatPosicaoPasso(lista_.rolagem.posicao, passo, alturaLista, dpi()));
    }
    return;
  }
  focoNoCampo_ = false;
  arrasto_ = Arrasto::lista;
  SelecaoChat& sel = lista_.selecao;
  const auto acerto = acertarLista(x, y);
  sel.ativa = false;
  sel.arrastando = acerto && sobreBolha(x, y);
  if (sel.arrastando) sel.ancora = sel.foco = *acerto;
  janela_->invalidar();
}

// Only moves with button 1 held (bit 0) count.
void ControleChat::movimento(const EventoUi& e) {
  if (!(e.botoes & 1u)) return;
  const int x = e.ponto.x, y = e.ponto.y;
  switch (arrasto_) {
    case Arrasto::nenhum:
      return;
    case Arrasto::barra:
      return rolarPara(chatPosicaoBarra(tamanhoLista(), lista_.rolagem, y - pegaBarra_, dpi()));
    case Arrasto::campo:
      campo_.moverPara(posicaoNoCampo(x), true);
      return janela_->invalidar();
    case Arrasto::lista:
      break;
  }
  SelecaoChat& sel = lista_.selecao;
  if (!sel.arrastando) return;
  // While selecting, a pointer above or below the list scrolls it by one line per move. The
  // selection becomes active only once focus differs from anchor.
  const int alturaLista = tamanhoLista().h;
  if (y < 0) rolarPara(lista_.rolagem.posicao - lista_.layout.alturaLinha);
  if (y >= alturaLista) rolarPara(lista_.rolagem.posicao + lista_.layout.alturaLinha);
  if (const auto acerto = acertarLista(x, y)) {
    sel.foco = *acerto;
    sel.ativa = sel.foco != sel.ancora;
  }
  janela_->invalidar();
}

// The send arrow is tested first, so it shows the hand even where it overlaps other regions.
CursorUi ControleChat::cursor(PontoUi ponto) {
  if (!janela_) return CursorUi::seta;
  const TamanhoUi t = janela_->tamanho();
  const chatRegioesRodape r = chatRegioes(t.w, t.h, dpi());
  if (chatSobreEnviar(r.enviar, ponto.x, ponto.y)) return CursorUi::mao;
  if (ponto.y < r.topoRodape) return sobreBolha(ponto.x, ponto.y) ? CursorUi::texto : CursorUi::seta;
  return r.campo.contem(ponto.x, ponto.y) ? CursorUi::texto : CursorUi::seta;
}

// Sticking to the end is set even without a window, so the next layout still shows the latest
// message. Only the technician's messages beep or call attention.
void ControleChat::acordar(bool tecnicoEscreveu) {
  lista_.rolagem.grudado = true;
  if (!janela_) return;
  janela_->invalidar();
  if (!tecnicoEscreveu) return;
  if (janela_->minimizada()) janela_->chamarAtencao();
  // The message that opened the window comes with a wake right behind it: one beep is enough.
  if (beepDeAbertura_) {
    beepDeAbertura_ = false;
    return;
  }
  janela_->beep();
}

// Blank text is not sent. The text is taken before the field is cleared.
void ControleChat::enviarCampo() {
  if (campo_.emBranco()) return;
  const std::string texto = campo_.texto();
  campo_.limpar();
  deslocCampo_ = 0;
  conversa_.chatClienteEnvia(texto);
  janela_->invalidar();
}

// Does nothing without an active selection or a copy callback. Empty text is not copied.
void ControleChat::copiarLista() {
  const SelecaoChat& sel = lista_.selecao;
  if (!sel.ativa || !copiar_) return;
  std::string texto = chatTextoSelecionado(conversa_.chatHistorico(), sel.ancora, sel.foco);
  if (!texto.empty()) copiar_(std::move(texto));
}

void ControleChat::copiarCampo() {
  if (campo_.temSelecao() && copiar_) copiar_(campo_.selecao());
}

// When chatSelecionarTudo returns nothing, the selection and the screen stay as they are.
void ControleChat::selecionarTudoLista() {
  const std::vector<chatMsg> historico = conversa_.chatHistorico();
  if (const auto s = chatSelecionarTudo(historico)) {
    lista_.selecao = *s;
    janela_->invalidar();
  }
}

OpcoesJanela chatOpcoesJanela() {
  OpcoesJanela o;
  o.tipo = TipoJanelaUi::normal;
  o.titulo = "Chat";
  o.tamanho = {380, 540};
  o.minimo = {320, 380};
  o.margem = 16;
  o.margemSemArea = 60;
  return o;
}

}  // namespace quorva
