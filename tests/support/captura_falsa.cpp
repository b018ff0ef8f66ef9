/*
 * A fake screen and the Captura objects it hands out, all guarded by the screen's single mutex.
 * TelaFalsa holds a BGRX picture that pintar redraws while bumping a version, along with scripted
 * statuses and a log of requested rectangles. Each Falsa crops the asked rectangle into its own
 * padded buffer, or answers a scripted status, or answers inalterada when nothing changed. Live
 * Capturas are counted so a test can wait for the capture task to release them all.
 */
#include "support/captura_falsa.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace quorva::teste {

class TelaFalsa::Falsa final : public Captura {
 public:
  explicit Falsa(TelaFalsa& tela) : tela_(tela) {}
  // Wakes esperarSemCapturas once the last capture is gone.
  ~Falsa() override {
    std::lock_guard lk(tela_.mu_);
    --tela_.vivas_;
    tela_.cv_.notify_all();
  }
  std::string_view nome() const override { return "falsa"; }
  std::vector<Retangulo> monitores() override {
    std::lock_guard lk(tela_.mu_);
    return tela_.monitores_;
  }
  Retangulo primaria() override {
    std::lock_guard lk(tela_.mu_);
    return tela_.primaria_;
  }
  // The whole capture runs under the screen mutex, so pintar never changes the picture in the
  // middle of a crop.
  ResultadoCaptura capturar(const Retangulo& r) override {
    std::lock_guard lk(tela_.mu_);
    // Every request is recorded, scripted ones included, and esperarPedidos is woken.
    tela_.pedidos_.push_back(r);
    tela_.cv_.notify_all();
    if (!tela_.roteiro_.empty()) {
      const StatusCaptura s = tela_.roteiro_.front();
      tela_.roteiro_.pop_front();
      // A scripted ok uses up its entry and then captures normally.
      if (s != StatusCaptura::ok) {
        // Only erro and interrompida carry the scripted text; other statuses answer with an empty
        // one.
        const bool comTexto = s == StatusCaptura::erro || s == StatusCaptura::interrompida;
        return ResultadoCaptura{s, {}, comTexto ? tela_.erro_ : ""};
      }
    }
    // Any rectangle reaching outside the screen, or with zero or negative size, is refused.
    if (r.esquerda < 0 || r.topo < 0 || r.direita > tela_.largura_ || r.base > tela_.altura_ || r.largura() <= 0 ||
        r.altura() <= 0) {
      return ResultadoCaptura{StatusCaptura::erro, {}, "fora da tela"};
    }
    // Needs the mode on, the same rectangle as the last ok capture and no pintar since; the
    // previous image still points into buffer_, which is untouched.
    if (tela_.inalterada_ && r == ultimo_ && tela_.versao_ == versao_) {
      return ResultadoCaptura{StatusCaptura::inalterada, imagem_, ""};
    }
    const int w = static_cast<int>(r.largura());
    const int h = static_cast<int>(r.altura());
    // Rows carry padding, as real captures may.
    imagem_ = ImagemTela{nullptr, w, h, w * 4 + 16};
    buffer_.assign(static_cast<std::size_t>(imagem_.passo) * static_cast<std::size_t>(h), 0xEE);
    for (int y = 0; y < h; ++y) {
      // The source offset is the pixel (esquerda, topo + y) of the full screen, 4 bytes per pixel.
      std::memcpy(buffer_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(imagem_.passo),
                  tela_.pixels_.data() + ((r.topo + y) * tela_.largura_ + r.esquerda) * 4, static_cast<std::size_t>(w) * 4);
    }
    imagem_.pixels = buffer_.data();
    ultimo_ = r;
    versao_ = tela_.versao_;
    return ResultadoCaptura{StatusCaptura::ok, imagem_, ""};
  }

 private:
  TelaFalsa& tela_;
  std::vector<std::uint8_t> buffer_;
  ImagemTela imagem_;
  Retangulo ultimo_;
  std::uint64_t versao_ = 0;
};

TelaFalsa::TelaFalsa(int largura, int altura)
    : largura_(largura),
      altura_(altura),
      pixels_(static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura) * 4),
      monitores_{Retangulo{0, 0, largura, altura}},
      primaria_{0, 0, largura, altura} {
  pintar(0);
}

void TelaFalsa::pintar(std::uint32_t semente) {
  std::lock_guard lk(mu_);
  // The version bump is what makes every live capture stop answering inalterada.
  ++versao_;
  for (int y = 0; y < altura_; ++y) {
    for (int x = 0; x < largura_; ++x) {
      std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(largura_) + static_cast<std::size_t>(x)) * 4;
      const int quadrante = (x >= largura_ / 2 ? 1 : 0) + (y >= altura_ / 2 ? 2 : 0);
      // Rows from 3/8 to 5/8 of the height form the band: with altura 8, rows 3 and 4.
      if (y >= altura_ * 3 / 8 && y < altura_ * 5 / 8) {
        // The value runs from 0 in the first column to 255 in the last; max(1, …) keeps a
        // one-pixel-wide screen from dividing by zero.
        const auto g = static_cast<std::uint8_t>(x * 255 / std::max(1, largura_ - 1));
        p[0] = g;
        p[1] = static_cast<std::uint8_t>(255 - g);
        p[2] = static_cast<std::uint8_t>(semente * 37);
      } else {
        const std::uint32_t c = semente * 0x9E3779B9u + static_cast<std::uint32_t>(quadrante) * 0x45D9F3Bu;
        p[0] = static_cast<std::uint8_t>(c >> 8);
        p[1] = static_cast<std::uint8_t>(c >> 16);
        p[2] = static_cast<std::uint8_t>(c >> 24);
      }
      p[3] = 0;
    }
  }
}

std::array<std::uint8_t, 3> TelaFalsa::cor(int x, int y) const {
  std::lock_guard lk(mu_);
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(largura_) + static_cast<std::size_t>(x)) * 4;
  return {p[0], p[1], p[2]};
}

void TelaFalsa::definirMonitores(std::vector<Retangulo> monitores, Retangulo primaria) {
  std::lock_guard lk(mu_);
  monitores_ = std::move(monitores);
  primaria_ = primaria;
}

void TelaFalsa::roteirizar(std::vector<StatusCaptura> status, std::string erro) {
  std::lock_guard lk(mu_);
  // Replaces any script left over from before rather than appending to it.
  roteiro_.assign(status.begin(), status.end());
  erro_ = std::move(erro);
}

void TelaFalsa::informarInalterada(bool sim) {
  std::lock_guard lk(mu_);
  inalterada_ = sim;
}

std::unique_ptr<Captura> TelaFalsa::criarCaptura() {
  std::lock_guard lk(mu_);
  ++criadas_;
  ++vivas_;
  return std::make_unique<Falsa>(*this);
}

std::vector<Retangulo> TelaFalsa::pedidos() const {
  std::lock_guard lk(mu_);
  return pedidos_;
}

int TelaFalsa::criadas() const {
  std::lock_guard lk(mu_);
  return criadas_;
}

bool TelaFalsa::esperarPedidos(std::size_t n, std::chrono::milliseconds limite) const {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, limite, [&] { return pedidos_.size() >= n; });
}

}  // namespace quorva::teste

namespace quorva::teste {

bool TelaFalsa::esperarSemCapturas(std::chrono::milliseconds limite) const {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, limite, [&] { return vivas_ == 0; });
}

}  // namespace quorva::teste

namespace quorva::teste {

double diferencaMedia(const ImagemDecodificada& im, const TelaFalsa& tela, const Retangulo& r) {
  // Different sizes cannot be compared, so they get the worst possible mean.
  if (im.largura != r.largura() || im.altura != r.altura()) return 255;
  double soma = 0;
  for (int y = 0; y < im.altura; ++y) {
    for (int x = 0; x < im.largura; ++x) {
      const auto c = tela.cor(static_cast<int>(r.esquerda) + x, static_cast<int>(r.topo) + y);
      const std::uint8_t* p =
          im.bgrx.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.largura) + static_cast<std::size_t>(x)) * 4;
      // Only B, G and R are compared; the fourth byte is ignored.
      for (std::size_t k = 0; k < 3; ++k) soma += std::abs(int{p[k]} - int{c[k]});
    }
  }
  return soma / (3.0 * im.largura * im.altura);
}

}  // namespace quorva::teste
