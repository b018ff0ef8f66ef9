// The chat window as its own thread runs it: the message list, the footer with the input field and
// the send arrow, and the person's keys and mouse. It paints through the platform Pintor only, so
// the same code serves every backend.
//
// Focus inside the window: while the window has the keyboard focus, either the input field or the
// list has it; the field by default. A click in the list gives it to the list (Ctrl+A and Ctrl+C
// then act on the conversation); Tab moves it between the two; a character typed while the list has
// it goes into the field and gives the focus back to the field.
//
// The list has no native scroll bar on every backend (X11 has none), so it paints a thin grey one at
// its right edge while the conversation is taller than the list: dragging the thumb scrolls to the
// matching place, clicking the track above or below it scrolls by a page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "ui/campo_texto.h"
#include "ui/chat.h"
#include "ui/chat_geometria.h"
#include "ui/chat_layout.h"
#include "ui/chat_rolagem.h"
#include "ui/chat_selecao.h"

namespace quorva {

// The chat palette.
inline constexpr CorArgb corBrancoChat = 0xFFFFFFFF;
inline constexpr CorArgb corBolhaTecnico = 0xFFECEEF2;
inline constexpr CorArgb corBolhaCliente = 0xFF0066CC;
inline constexpr CorArgb corTextoTecnico = 0xFF202124;    // RGB(32,33,36)
inline constexpr CorArgb corTextoCliente = 0xFFFFFFFF;
inline constexpr CorArgb corTextoSelecionado = 0xFF202124;
inline constexpr CorArgb corRealce = 0xFFFFD666;          // RGB(255,214,102)
inline constexpr CorArgb corRotulo = 0xFF787C84;          // RGB(120,124,132)
inline constexpr CorArgb corHoraTecnico = 0xFF82868E;     // RGB(130,134,142)
inline constexpr CorArgb corHoraCliente = 0xFFC8E0FF;     // RGB(200,224,255)
inline constexpr CorArgb corSeparador = 0xFFE4E6EA;       // RGB(228,230,234)
inline constexpr CorArgb corBordaFocada = 0xFF0066CC;
inline constexpr CorArgb corBordaNormal = 0xFFC8CCD3;
inline constexpr CorArgb corTextoCampo = 0xFF202124;
inline constexpr CorArgb corPlaceholder = 0xFF8C919A;     // RGB(140,145,154)
inline constexpr CorArgb corSetaAtiva = 0xFF0066CC;
inline constexpr CorArgb corSetaInativa = 0xFFB0B6C0;
// The field's own selection and the scroll bar follow the usual system look.
inline constexpr CorArgb corSelecaoCampo = 0xFF0078D7;
inline constexpr CorArgb corTextoSelecaoCampo = 0xFFFFFFFF;
inline constexpr CorArgb corPolegarBarra = 0xFFC1C5CC;

inline constexpr FonteUi fonteCampo{10, 400};
inline constexpr FonteUi fonteHora{8, 600};
inline constexpr FonteUi fonteRotulo{8, 400};
inline constexpr FonteUi fonteMensagem{10, 700};

inline constexpr std::string_view textoPlaceholder = "Escreva uma mensagem...";
inline constexpr int idMenuCopiar = 1;
inline constexpr int idMenuSelecionarTudo = 2;

// MedidorChat over the platform's text measure, in the chat's fonts.
class MedidorChatUi : public MedidorChat {
 public:
  explicit MedidorChatUi(Medidor& medidor) : medidor_(medidor) {}
  int largura(std::u16string_view trecho) override;
  int alturaLinha() override;
  Tamanho medirHora(std::string_view hora, int larguraRetangulo) override;
  int alturaRotulo(std::string_view quem, int larguraRetangulo) override;

 private:
  Medidor& medidor_;
  std::string utf8_;  // reused: the wrap's binary searches measure many stretches
};

// Paints a filled rounded rectangle from its arred pieces.
void pintarArred(Pintor& p, const Caixa& c, int raio, CorArgb cor);

// The footer below the list: white, the separator line, the input box outline (blue and thicker
// while the field has the focus) and the send arrow (blue while the field holds text).
void chatPintarRodape(Pintor& p, int W, int H, int dpi, bool campoFocado, bool campoComTexto);

// What the list keeps between paints on the window's thread.
struct ListaChat {
  LayoutChat layout;  // redone when the width or the message count differs
  RolagemChat rolagem;
  SelecaoChat selecao;
};

// The scroll bar painted at the list's right edge; nothing while the content fits.
struct BarraChat {
  Caixa trilho;
  Caixa polegar;
};
std::optional<BarraChat> chatBarra(Tamanho lista, const RolagemChat& r, int dpi);
// The scroll position for the thumb's top at y (the inverse of chatBarra).
int chatPosicaoBarra(Tamanho lista, const RolagemChat& r, int topoPolegar, int dpi);

// Paints the list into the area (0, 0)–lista: lays out the history when the cache does not serve,
// keeps the end in view while stuck to it, then the visible bubbles, labels, lines with the
// selection and times, and the scroll bar. The caller clips to the area.
void chatDesenharLista(Pintor& p, ListaChat& lista, std::span<const chatMsg> historico, Tamanho area,
                       MedidorChat& medidorChat, Medidor& medidor, int dpi);

class ControleChat : public ControleJanela {
 public:
  // Puts text on the user's clipboard; production hands it to the clipboard's task.
  using Copiar = std::function<void(std::string)>;

  ControleChat(Conversa& conversa, Copiar copiar);

  void aberta(JanelaAberta& janela) override;
  void pintar(Pintor& pintor) override;
  void evento(const EventoUi& evento) override;
  CursorUi cursor(PontoUi ponto) override;

  // Posted when a message arrives or is sent: back to the end of the conversation; the technician's
  // messages also beep, and draw attention to a minimised window.
  void acordar(bool tecnicoEscreveu);

  // The state the window shows, for tests.
  const CampoTexto& campo() const { return campo_; }
  const ListaChat& lista() const { return lista_; }
  bool campoFocado() const { return janelaFocada_ && focoNoCampo_; }
  bool listaFocada() const { return janelaFocada_ && !focoNoCampo_; }

 private:
  enum class Arrasto { nenhum, lista, campo, barra };

  void tecla(const EventoUi& e);
  void teclaCampo(const EventoUi& e);
  void botao(const EventoUi& e);
  void botaoLista(const EventoUi& e, int alturaLista);
  void movimento(const EventoUi& e);
  void rolarPara(int posicao);
  void enviarCampo();
  void copiarLista();
  void copiarCampo();
  void selecionarTudoLista();
  void focarCampo();
  void pintarCampo(Pintor& p, const Caixa& campo);
  std::size_t posicaoNoCampo(int x);
  std::optional<PosicaoChat> acertarLista(int x, int y);
  bool sobreBolha(int x, int y) const;
  Tamanho tamanhoLista() const;
  int dpi() const;

  Conversa& conversa_;
  Copiar copiar_;
  JanelaAberta* janela_ = nullptr;
  std::unique_ptr<MedidorChatUi> medidor_;
  bool abertaAntes_ = false;
  bool beepDeAbertura_ = false;  // the opening beep already announced what is on screen
  bool janelaFocada_ = false;
  bool focoNoCampo_ = true;
  ListaChat lista_;
  CampoTexto campo_;
  int deslocCampo_ = 0;  // horizontal scroll of the field, pixels
  Arrasto arrasto_ = Arrasto::nenhum;
  int pegaBarra_ = 0;  // where in the thumb the drag took it
};

// The chat's sizes and place for the toolkit, at 96 DPI.
OpcoesJanela chatOpcoesJanela();

}  // namespace quorva
