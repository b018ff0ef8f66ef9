// Stand-ins for the window toolkit: a window that records what the controller asks of it, a painter
// that records every operation, a text measure with fixed widths, and a Ui whose windows run only
// when the test says so.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/ui.h"

namespace quorva::teste {

// 7 px per code point; the line height is twice the size in points (10 pt: 20, 8 pt: 16).
struct MedidorUiFixo : Medidor {
  // Width counts code points, not bytes, so a multibyte UTF-8 character still costs 7 px.
  int largura(const FonteUi&, std::string_view texto) override { return 7 * static_cast<int>(contarCodePoints(texto)); }
  TamanhoUi medir(const FonteUi& fonte, std::string_view texto) override {
    return {largura(fonte, texto), 2 * fonte.pontos};
  }
};

// Each action the controller asks for only bumps a counter or stores data, so tests assert how
// many times invalidar, beep, chamarAtencao or fechar ran. The fields ending in _ are set by the
// test to steer what the getters report.
struct JanelaAbertaFalsa : JanelaAberta {
  int dpi_ = 96;
  TamanhoUi tamanho_{380, 540};
  PontoUi origem_;
  MedidorUiFixo medidor_;
  bool minimizada_ = false;
  std::string areaTransferencia;
  int invalidacoes = 0, beeps = 0, atencoes = 0, fechamentos = 0;
  struct Menu {
    PontoUi ponto;
    std::vector<ItemMenuUi> itens;
  };
  // Holds one entry per abrirMenu call, with the items copied out of the span so they outlive the
  // caller's buffer.
  std::vector<Menu> menus;

  int dpi() const override { return dpi_; }
  TamanhoUi tamanho() const override { return tamanho_; }
  PontoUi origem() const override { return origem_; }
  Medidor& medidor() override { return medidor_; }
  void invalidar() override { ++invalidacoes; }
  void beep() override { ++beeps; }
  bool minimizada() const override { return minimizada_; }
  void chamarAtencao() override { ++atencoes; }
  void abrirMenu(PontoUi ponto, std::span<const ItemMenuUi> itens) override {
    menus.push_back({ponto, {itens.begin(), itens.end()}});
  }
  void fechar() override { ++fechamentos; }
  std::string lerAreaTransferencia() override { return areaTransferencia; }
};

// Holds one recorded painter call. Fields the call does not use keep their defaults, so the
// defaulted == compares whole calls and a test can build the expected sequence with the same
// helpers.
struct OpPintura {
  enum class Tipo { retangulo, elipse, poligono, polilinha, texto, recorte, semRecorte };
  Tipo tipo = Tipo::retangulo;
  RetanguloUi r;
  CorArgb cor = 0;
  std::vector<PontoUi> pontos;
  int largura = 0;
  std::string texto;
  FonteUi fonte;
  bool operator==(const OpPintura&) const = default;
};

// Gives gtest readable failure messages. The name comes from indexing nomes by the enum, so nomes
// must stay in Tipo's declaration order; line width and text are printed only when set.
inline std::ostream& operator<<(std::ostream& os, const OpPintura& op) {
  static constexpr const char* nomes[] = {"retangulo", "elipse", "poligono", "polilinha", "texto", "recorte", "semRecorte"};
  os << nomes[static_cast<int>(op.tipo)] << "{" << op.r.x << "," << op.r.y << " " << op.r.w << "x" << op.r.h;
  for (const PontoUi& p : op.pontos) os << " (" << p.x << "," << p.y << ")";
  if (op.largura) os << " l=" << op.largura;
  if (!op.texto.empty()) os << " \"" << op.texto << "\" " << op.fonte.pontos << "pt/" << op.fonte.peso;
  return os << " 0x" << std::hex << op.cor << std::dec << "}";
}

// Builds a record with every unused field at its default, so expected ops compare equal to
// recorded ones.
inline OpPintura op(OpPintura::Tipo tipo, RetanguloUi r = {}, CorArgb cor = 0, std::vector<PontoUi> pontos = {},
                    int largura = 0, std::string texto = {}, FonteUi fonte = {}) {
  OpPintura o;
  o.tipo = tipo;
  o.r = r;
  o.cor = cor;
  o.pontos = std::move(pontos);
  o.largura = largura;
  o.texto = std::move(texto);
  o.fonte = fonte;
  return o;
}
inline OpPintura opRetangulo(RetanguloUi r, CorArgb cor) { return op(OpPintura::Tipo::retangulo, r, cor); }
inline OpPintura opElipse(RetanguloUi r, CorArgb cor) { return op(OpPintura::Tipo::elipse, r, cor); }
// Text keeps its origin in r with zero width and height, matching what PintorGravador::texto
// records.
inline OpPintura opTexto(PontoUi o, std::string t, FonteUi f, CorArgb cor) {
  return op(OpPintura::Tipo::texto, {o.x, o.y, 0, 0}, cor, {}, 0, std::move(t), f);
}

// Appends one OpPintura per call in call order, so ops is the full paint sequence, recorte and
// semRecorte markers included.
struct PintorGravador : Pintor {
  std::vector<OpPintura> ops;
  void retangulo(const RetanguloUi& r, CorArgb cor) override { ops.push_back(opRetangulo(r, cor)); }
  void elipse(const RetanguloUi& r, CorArgb cor) override { ops.push_back(opElipse(r, cor)); }
  void poligono(std::span<const PontoUi> pts, CorArgb cor) override {
    ops.push_back(op(OpPintura::Tipo::poligono, {}, cor, {pts.begin(), pts.end()}));
  }
  void polilinha(std::span<const PontoUi> pts, int largura, CorArgb cor) override {
    ops.push_back(op(OpPintura::Tipo::polilinha, {}, cor, {pts.begin(), pts.end()}, largura));
  }
  void texto(PontoUi o, std::string_view t, const FonteUi& f, CorArgb cor) override {
    ops.push_back(opTexto(o, std::string(t), f, cor));
  }
  void recorte(const RetanguloUi& r) override { ops.push_back(op(OpPintura::Tipo::recorte, r)); }
  void semRecorte() override { ops.push_back(op(OpPintura::Tipo::semRecorte)); }

  // Both filters keep recording order, so a test can compare only the texts or only one colour
  // without the rest.
  std::vector<OpPintura> doTipo(OpPintura::Tipo t) const {
    std::vector<OpPintura> v;
    for (const OpPintura& op : ops) {
      if (op.tipo == t) v.push_back(op);
    }
    return v;
  }
  std::vector<OpPintura> daCor(CorArgb cor) const {
    std::vector<OpPintura> v;
    for (const OpPintura& op : ops) {
      if (op.cor == cor) v.push_back(op);
    }
    return v;
  }
};

// The filled rounded rectangle as the painter should receive it, written out independently.
inline std::vector<OpPintura> opsArred(int x, int y, int w, int h, int r, CorArgb cor) {
  // Two overlapping rectangles form a cross and four ellipses of diameter 2r fill the corners.
  // With x=0, y=0, w=100, h=40, r=5 the rectangles are {5,0,90,40} and {0,5,100,30}, and the 10×10
  // ellipses sit at (0,0), (90,0), (0,30) and (90,30).
  return {opRetangulo({x + r, y, w - 2 * r, h}, cor),         opRetangulo({x, y + r, w, h - 2 * r}, cor),
          opElipse({x, y, 2 * r, 2 * r}, cor),                opElipse({x + w - 2 * r, y, 2 * r, 2 * r}, cor),
          opElipse({x, y + h - 2 * r, 2 * r, 2 * r}, cor),    opElipse({x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r}, cor)};
}

}  // namespace quorva::teste
