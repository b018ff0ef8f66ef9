#include "platform/linux/x11/captura_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <utility>

#include "base/posse.h"
#include "platform/linux/x11/telas_x11.h"

namespace quorva {
namespace {

constexpr std::string_view kPerdida = "conexão com o servidor X perdida";

void destruirImagem(XImage* i) { XDestroyImage(i); }
using Imagem = PosseC<XImage, destruirImagem>;

// The only layout handed on: 32 bits per pixel, B G R X in memory.
Erro formatoSuportado(const XImage& i) {
  if (i.bits_per_pixel == 32 && i.byte_order == LSBFirst && i.red_mask == 0xff0000 && i.green_mask == 0xff00 &&
      i.blue_mask == 0xff) {
    return {};
  }
  return falhou("formato de pixel não suportado (" + std::to_string(i.bits_per_pixel) + " bits por pixel)");
}

ImagemTela imagemDe(const XImage& i) {
  return {reinterpret_cast<const std::uint8_t*>(i.data), i.width, i.height, i.bytes_per_line};
}

}  // namespace

struct CapturaX11::Leitor {
  virtual ~Leitor() = default;
  virtual std::string_view nome() const = 0;
  // Reads r of the root window; the pixels stay valid until the next call or destruction.
  virtual Resultado<ImagemTela> ler(const Retangulo& r) = 0;
};

namespace {

class LeitorGetImage final : public CapturaX11::Leitor {
 public:
  explicit LeitorGetImage(ConexaoX11& c) : c_(c) {}
  std::string_view nome() const override { return "XGetImage"; }

  Resultado<ImagemTela> ler(const Retangulo& r) override {
    imagem_.reset();
    Display* d = c_.display();
    Imagem i(XGetImage(d, DefaultRootWindow(d), static_cast<int>(r.esquerda), static_cast<int>(r.topo),
                       static_cast<unsigned>(r.largura()), static_cast<unsigned>(r.altura()), AllPlanes, ZPixmap));
    if (!i) {
      Erro e = c_.sincronizar();
      return Falha{"XGetImage falhou" + (e ? ": " + e->texto : std::string())};
    }
    if (Erro e = formatoSuportado(*i)) return *e;
    imagem_ = std::move(i);
    return imagemDe(*imagem_);
  }

 private:
  ConexaoX11& c_;
  Imagem imagem_;
};

// One shared-memory segment as large as the root window, attached to the server; each capture
// describes its rectangle over the segment's start, so the server writes the rows back to back.
class LeitorShm final : public CapturaX11::Leitor {
 public:
  // The failure says why XShm cannot be used.
  static Resultado<std::unique_ptr<LeitorShm>> criar(ConexaoX11& c, int largura, int altura) {
    Display* d = c.display();
    if (!XShmQueryExtension(d)) return Falha{"MIT-SHM ausente"};
    std::unique_ptr<LeitorShm> l(new LeitorShm(c));
    const Imagem modelo(XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)),
                                        ZPixmap, nullptr, &l->info_, largura, altura));
    if (!modelo) return Falha{"XShmCreateImage falhou"};
    if (Erro e = formatoSuportado(*modelo)) return *e;
    l->info_.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(modelo->bytes_per_line) * altura, IPC_CREAT | 0600);
    if (l->info_.shmid < 0) return Falha{"shmget falhou"};
    void* base = ::shmat(l->info_.shmid, nullptr, 0);
    // Removed now: the segment then lives only as long as its attachments (ours and the server's).
    ::shmctl(l->info_.shmid, IPC_RMID, nullptr);
    if (base == reinterpret_cast<void*>(-1)) return Falha{"shmat falhou"};
    l->info_.shmaddr = static_cast<char*>(base);
    l->info_.readOnly = False;
    XShmAttach(d, &l->info_);
    if (Erro e = c.sincronizar()) return Falha{"XShmAttach falhou: " + e->texto};
    l->anexado_ = true;
    return l;
  }

  ~LeitorShm() override {
    imagem_.reset();
    if (anexado_) {
      XShmDetach(c_.display(), &info_);
      XSync(c_.display(), False);
    }
    if (info_.shmaddr != nullptr) ::shmdt(info_.shmaddr);
  }

  std::string_view nome() const override { return "XShm"; }

  Resultado<ImagemTela> ler(const Retangulo& r) override {
    Display* d = c_.display();
    const int largura = static_cast<int>(r.largura());
    const int altura = static_cast<int>(r.altura());
    if (!imagem_ || imagem_->width != largura || imagem_->height != altura) {
      imagem_.reset(XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap,
                                    info_.shmaddr, &info_, largura, altura));
      if (!imagem_) return Falha{"XShmCreateImage falhou"};
    }
    if (!XShmGetImage(d, DefaultRootWindow(d), imagem_.get(), static_cast<int>(r.esquerda), static_cast<int>(r.topo),
                      AllPlanes)) {
      Erro e = c_.sincronizar();
      return Falha{"XShmGetImage falhou" + (e ? ": " + e->texto : std::string())};
    }
    return imagemDe(*imagem_);
  }

 private:
  explicit LeitorShm(ConexaoX11& c) : c_(c) {}

  ConexaoX11& c_;
  XShmSegmentInfo info_{};
  bool anexado_ = false;
  Imagem imagem_;  // the latest rectangle's description (its data is the segment's)
};

}  // namespace

std::unique_ptr<CapturaX11> CapturaX11::criar(EstadoMesaX11& estado, Metodo metodo) {
  const auto& conexao = estado.conexaoCompartilhada();
  if (!conexao || conexao->perdida()) return nullptr;
  // The watch starts first: a change after this point is either in the layout read below or
  // counted by it.
  auto vigia = VigiaTelaX11::abrir(estado.alvo());
  if (!vigia) return nullptr;
  const auto consulta = vigia->consultar({});
  if (!consulta) return nullptr;
  std::unique_ptr<CapturaX11> c(new CapturaX11(estado, std::move(vigia)));
  c->versaoLayout_ = consulta->versaoLayout;
  c->layout_ = c->lerLayout();
  if (conexao->perdida()) return nullptr;

  std::string motivo = "escolhida";
  if (metodo == Metodo::automatico) {
    auto shm = LeitorShm::criar(*conexao, static_cast<int>(c->layout_.largura), static_cast<int>(c->layout_.altura));
    if (shm) {
      c->leitor_ = std::move(*shm);
      return c;
    }
    motivo = shm.falha().texto;
  }
  c->leitor_ = std::make_unique<LeitorGetImage>(*conexao);
  c->motivo_ = std::move(motivo);
  return c;
}

CapturaX11::CapturaX11(EstadoMesaX11& estado, std::unique_ptr<VigiaTelaX11> vigia)
    : estado_(estado), geracao_(estado.geracao()), conexao_(estado.conexaoCompartilhada()), vigia_(std::move(vigia)) {}

CapturaX11::~CapturaX11() = default;

std::string_view CapturaX11::nome() const { return leitor_->nome(); }

std::string CapturaX11::descricao() const {
  if (motivo_.empty()) return std::string(nome());
  return std::string(nome()) + " (" + motivo_ + ")";
}

CapturaX11::Layout CapturaX11::lerLayout() {
  Display* d = conexao_->display();
  const Retangulo tela = telaInteiraX11(d);
  return {tela.largura(), tela.altura(), monitoresX11(d)};
}

std::vector<Retangulo> CapturaX11::monitores() {
  if (estado_.geracao() != geracao_ || conexao_->perdida()) return {};
  // As last read; a layout that changed since makes the next capture answer reiniciar, and the
  // next Captura reads it afresh. Asking the server every cycle would cost a round trip each time.
  return layout_.monitores;
}

Retangulo CapturaX11::primaria() {
  if (estado_.geracao() != geracao_ || conexao_->perdida()) return {};
  const Retangulo p = primariaX11(conexao_->display());
  if (conexao_->perdida()) return {};
  return p;
}

ResultadoCaptura CapturaX11::capturar(const Retangulo& r) {
  const auto falha = [](StatusCaptura s, std::string texto) {
    ResultadoCaptura res;
    res.status = s;
    res.erro = std::move(texto);
    return res;
  };
  if (estado_.geracao() != geracao_) return falha(StatusCaptura::reiniciar, "a mesa mudou");
  if (conexao_->perdida()) return falha(StatusCaptura::interrompida, std::string(kPerdida));
  if (r.largura() <= 0 || r.altura() <= 0) return falha(StatusCaptura::erro, "retângulo vazio");

  const auto consulta = vigia_->consultar(r);
  if (!consulta) return falha(StatusCaptura::interrompida, std::string(kPerdida));
  if (consulta->versaoLayout != versaoLayout_) {
    const Layout agora = lerLayout();
    if (conexao_->perdida()) return falha(StatusCaptura::interrompida, std::string(kPerdida));
    if (agora != layout_) return falha(StatusCaptura::reiniciar, "a disposição da tela mudou");
    versaoLayout_ = consulta->versaoLayout;
  }
  if (r.esquerda < 0 || r.topo < 0 || r.direita > layout_.largura || r.base > layout_.altura) {
    return falha(StatusCaptura::erro, "retângulo fora da tela");
  }

  ResultadoCaptura res;
  if (anterior_ == r && consulta->limpo) {
    res.status = StatusCaptura::inalterada;
    res.imagem = imagem_;
    return res;
  }
  anterior_.reset();
  auto lida = leitor_->ler(r);
  if (!lida) {
    if (conexao_->perdida()) return falha(StatusCaptura::interrompida, std::string(kPerdida));
    return falha(StatusCaptura::erro, lida.falha().texto);
  }
  anterior_ = r;
  imagem_ = *lida;
  res.status = StatusCaptura::ok;
  res.imagem = imagem_;
  return res;
}

}  // namespace quorva
