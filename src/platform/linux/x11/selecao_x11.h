// The X CLIPBOARD selection as one client of one display sees it: what its owner offers and
// delivers, who owns it, how often the owner changed, and taking it over with content of our own.
//
// Everything X runs on a private event loop (LacoX11) with a hidden window that asks for
// conversions and answers other clients' requests: content taken over is served from there for as
// long as we own the selection, large answers by INCR, whether or not anyone is calling. Calls wait
// for the owner's answer with a time limit: an owner that stops answering gives an error in time,
// and further asks to that same owner fail at once for a while, so that one dead owner cannot
// hold the caller for long.
//
// Threads: the public methods are called from one thread at a time (the clipboard's owner), never
// from the loop's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "platform/linux/x11/laco_x11.h"
#include "platform/linux/systemd/sessao_grafica.h"

namespace quorva {

class LeitorSelecaoX11;
class ServidorSelecaoX11;
struct AtomosSelecaoX11;

// An owner that sends nothing for this long has given up (or never meant to answer).
inline constexpr std::chrono::milliseconds kEsperaDonoSelecao{2000};
// One conversion, an INCR transfer included, never takes longer than this.
inline constexpr std::chrono::milliseconds kEsperaTotalSelecao{5000};
// After an owner failed to answer in time, asks to it fail at once for this long unless the owner
// changes first.
inline constexpr std::chrono::milliseconds kPausaDonoMudo{10000};
// A requestor that has not taken the next piece of an INCR answer for this long is dropped.
inline constexpr std::chrono::milliseconds kEsperaEnvioIncr{5000};
// INCR answers under way at once; a further large request is refused.
inline constexpr std::size_t kMaximoEnviosIncr = 16;
// The owner's TARGETS answer is read up to this many atoms.
inline constexpr std::size_t kMaximoAlvosLidos = 1024;

// The conversions this backend asks for or serves by name.
enum class AlvoSelecao { alvos, utf8, textoPlano, string, texto, uriList, gnome };

// What the agent puts on the clipboard, with every form it is served in prepared up front.
struct ConteudoSelecao {
  bool arquivos = false;
  std::shared_ptr<const std::string> texto;  // text: itself; files: the paths, one per line
  std::shared_ptr<const std::string> uris;   // files: text/uri-list
  std::shared_ptr<const std::string> gnome;  // files: x-special/gnome-copied-files

  static ConteudoSelecao deTexto(std::string_view texto);
  static ConteudoSelecao deArquivos(const std::vector<std::string>& caminhos);
};

// One conversion's answer.
struct Conversao {
  // A refusal: nothing delivered.
  static Conversao recusa() {
    Conversao c;
    c.recusada = true;
    return c;
  }

  bool recusada = false;  // nothing delivered: no owner, or the owner refused
  bool latin1 = false;    // the owner answered as STRING (ISO 8859-1)
  std::string bytes;      // 8-bit data
  std::vector<unsigned long> atomos;  // 32-bit data (TARGETS)
  bool cortada = false;   // there was more than the limit asked for
};

// What the owner offers (its TARGETS).
struct OfertasSelecao {
  bool temDono = false;
  // The targets' names, at most the number asked for; nothing when the owner does not answer
  // TARGETS.
  std::optional<std::vector<std::string>> nomes;
  std::set<AlvoSelecao> conhecidos;  // those among them this backend knows
};

class SelecaoX11 {
 public:
  // Connects to the target and sets up the window; nothing when the server cannot be reached.
  static std::unique_ptr<SelecaoX11> abrir(const AlvoX11& alvo);
  ~SelecaoX11();
  SelecaoX11(const SelecaoX11&) = delete;
  SelecaoX11& operator=(const SelecaoX11&) = delete;

  // The connection is gone (a call failed for that reason); a new SelecaoX11 is needed.
  bool encerrada() const { return encerrada_; }
  // How many times the owner of CLIPBOARD changed since the start (XFixes; stays 0 on a server
  // without it).
  std::optional<std::uint64_t> mudancas();
  // The owner's targets, with at most maximoNomes names.
  Resultado<OfertasSelecao> ofertas(std::size_t maximoNomes);
  // The selection converted to `alvo`, read up to `limite` bytes of data. Error: the connection is
  // gone, or the owner did not answer in time.
  Resultado<Conversao> converter(AlvoSelecao alvo, std::size_t limite);
  // Who owns the selection, for diagnostics (descreverDonoSelecao).
  std::string dono();
  // Takes the selection with a server timestamp and serves `conteudo` until another client takes
  // it. Error when the server gave it to someone else or the connection is gone.
  Erro assumir(ConteudoSelecao conteudo);

 private:
  explicit SelecaoX11(std::unique_ptr<LacoX11> laco);
  // laco_->executar(f), noting when the loop has ended.
  bool noLaco(const std::function<void(ConexaoX11&)>& f);
  bool instalar(ConexaoX11& c);
  // On the loop's thread: a fresh server timestamp, from the notice of an empty append to a
  // property of our window.
  std::optional<unsigned long> carimbo();
  unsigned long atomo(AlvoSelecao alvo) const;

  // The loop's thread only, once instalar() ran.
  _XDisplay* d_ = nullptr;
  unsigned long janela_ = 0;
  std::unique_ptr<AtomosSelecaoX11> atomos_;
  std::unique_ptr<LeitorSelecaoX11> leitor_;
  std::unique_ptr<ServidorSelecaoX11> servidor_;
  std::uint64_t mudancas_ = 0;

  // The calling thread only: the owner that last failed to answer.
  struct DonoMudo {
    std::uint64_t mudancas = 0;
    std::chrono::steady_clock::time_point quando;
  };
  std::optional<DonoMudo> donoMudo_;
  bool encerrada_ = false;

  std::unique_ptr<LacoX11> laco_;  // last: its thread ends before the rest goes
};

}  // namespace quorva
