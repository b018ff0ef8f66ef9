// Screen capture of an X display: XShm (the server writes into shared memory that the pixels are
// read from in place), or XGetImage where MIT-SHM is missing or refused (a remote display).
//
// It reads on the connection of its EstadoMesaX11 and watches damage and layout through a
// VigiaTelaX11 on a connection of its own; see platform/captura.h for the contract.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/captura.h"
#include "platform/linux/x11/captura_x11_vigia.h"
#include "platform/linux/x11/estado_mesa_x11.h"

namespace quorva {

class CapturaX11 final : public Captura {
 public:
  enum class Metodo {
    automatico,  // XShm when the server grants it, otherwise XGetImage
    xgetimage,   // XGetImage only
  };

  // Nothing while `estado` is attached to no display (or it just went away).
  static std::unique_ptr<CapturaX11> criar(EstadoMesaX11& estado, Metodo metodo = Metodo::automatico);
  ~CapturaX11() override;

  std::string_view nome() const override;
  // nome(), with the reason XGetImage was used: "XShm", "XGetImage (MIT-SHM ausente)".
  std::string descricao() const;

  std::vector<Retangulo> monitores() override;
  Retangulo primaria() override;
  ResultadoCaptura capturar(const Retangulo& r) override;

 private:
  struct Layout {
    std::int64_t largura = 0;
    std::int64_t altura = 0;
    std::vector<Retangulo> monitores;
    bool operator==(const Layout&) const = default;
  };

  CapturaX11(EstadoMesaX11& estado, std::unique_ptr<VigiaTelaX11> vigia);
  Layout lerLayout();

 public:
  struct Leitor;  // the XShm or XGetImage reading, defined with them

 private:
  EstadoMesaX11& estado_;
  const std::uint64_t geracao_;
  const std::shared_ptr<ConexaoX11> conexao_;
  std::unique_ptr<VigiaTelaX11> vigia_;  // before leitor_: torn down after it
  Layout layout_;
  std::uint64_t versaoLayout_ = 0;
  std::unique_ptr<Leitor> leitor_;
  std::string motivo_;                 // why XGetImage was used; empty for XShm
  std::optional<Retangulo> anterior_;  // rectangle of the last good picture, whose pixels imagem_ holds
  ImagemTela imagem_;
};

}  // namespace quorva
