// One agent window on one X connection: made with the properties its kind needs, its events turned
// into EventoUi for its ControleJanela, painted through a BufferX11.
//
// Threads: the window's thread, which owns the connection too.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/posse.h"
#include "platform/linux/ui/buffer_x11.h"
#include "platform/linux/ui/menu_x11.h"
#include "platform/linux/ui/texto_pango.h"
#include "platform/linux/x11/atomos_selecao_x11.h"
#include "platform/linux/x11/conexao_x11.h"
#include "platform/ui.h"

namespace quorva {

class LeitorSelecaoX11;

// The display's DPI: the Xft.dpi resource when set (what desktops set for their scaling), else the
// screen's physical size; never below 96.
int dpiX11(Display* d);

class JanelaX11 final : public JanelaAberta {
 public:
  // Makes and maps the window; nothing when the server refused it.
  static std::unique_ptr<JanelaX11> criar(std::shared_ptr<ConexaoX11> conexao, const OpcoesJanela& opcoes,
                                          ControleJanela& controle);
  ~JanelaX11() override;
  JanelaX11(const JanelaX11&) = delete;
  JanelaX11& operator=(const JanelaX11&) = delete;

  // The connection's descriptor, for poll.
  int descritor() const { return ConnectionNumber(d_); }
  bool perdida() const { return conexao_->perdida(); }
  // Events are waiting in Xlib's queue: poll would not see them.
  bool temEventos() const { return XEventsQueued(d_, QueuedAlready) > 0; }
  // Handles whatever the server sent, paints when asked to, and sends what is pending.
  void atender();
  // fechar() was called, or the person closed the window and the controller agreed.
  bool fechamentoPedido() const { return fechar_; }

  int dpi() const override { return dpi_; }
  TamanhoUi tamanho() const override { return tamanho_; }
  PontoUi origem() const override;
  Medidor& medidor() override { return texto_; }
  void invalidar() override { invalida_ = true; }
  void beep() override;
  bool minimizada() const override;
  void chamarAtencao() override;
  void abrirMenu(PontoUi ponto, std::span<const ItemMenuUi> itens) override;
  void fechar() override { fechar_ = true; }
  std::string lerAreaTransferencia() override;

 private:
  JanelaX11(std::shared_ptr<ConexaoX11> conexao, const OpcoesJanela& opcoes, ControleJanela& controle);
  bool montar();
  void montarNormal();
  void montarSobreposicao();
  void tratar(XEvent& e);
  void tecla(XKeyEvent& e);
  void pintar();
  void urgencia(bool ligada);
  Atom atomo(const char* nome) const;

  std::shared_ptr<ConexaoX11> conexao_;
  Display* const d_;
  const OpcoesJanela opcoes_;
  ControleJanela& controle_;
  const int tela_;
  const Window raiz_;
  const int dpi_;
  TextoPango texto_;
  Window janela_ = 0;
  Colormap mapaCores_ = 0;
  std::unique_ptr<BufferX11> buffer_;
  // The overlay without a compositing manager: its shape is what was painted.
  bool formaPintada_ = false;
  TamanhoUi tamanho_;
  bool invalida_ = true;
  bool fechar_ = false;
  bool focada_ = false;
  Time ultimoTempo_ = CurrentTime;
  Cursor cursores_[3] = {};
  std::optional<CursorUi> cursorAtual_;
  Atom apagarJanela_ = 0;
  PosseC<_XIM, XCloseIM> im_;
  PosseC<_XIC, XDestroyIC> ic_;
  std::unique_ptr<MenuX11> menu_;
  AtomosSelecaoX11 atomosSelecao_;
  std::unique_ptr<LeitorSelecaoX11> leitor_;
};

}  // namespace quorva
