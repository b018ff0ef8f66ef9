// The technician's freehand strokes over the user's screen: what the overlay shows, and when it
// opens and closes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace quorva {

// A point normalised to 0…1 over the captured monitor area.
struct PontoNormal {
  double x = 0;
  double y = 0;
  bool operator==(const PontoNormal&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PontoNormal& p) {
  return os << "(" << p.x << "," << p.y << ")";
}

struct drTraco {
  std::int64_t id = 0;  // chosen by the console; later points with it extend the stroke
  std::vector<PontoNormal> pts;
};

inline constexpr std::size_t maxPontosPedido = 400;
inline constexpr std::size_t maxTracos = 200;
inline constexpr std::size_t maxPontosTraco = 5000;
inline constexpr std::chrono::seconds ociosoDesenho{600};

// The overlay window, implemented by the backend. Any thread may call these; none blocks on the
// window.
class JanelaDesenho {
 public:
  virtual ~JanelaDesenho() = default;
  // Starts the overlay's own thread, which opens the window, paints and runs its loop; when the loop
  // ends that thread calls Desenho::janelaSaiu. Called only while no overlay thread runs. May throw
  // when the thread cannot be started.
  virtual void abrir() = 0;
  // Asks for a repaint of the whole overlay; nothing when the window does not exist (yet): a window
  // being created paints once it shows.
  virtual void repintar() = 0;
  // Asks the window to close; nothing when it does not exist.
  virtual void fechar() = 0;
};

// One per process. Sessions are opaque identities here (the overlay does not know sessions); nullptr
// is no session. The drawing lock guards the strokes, the drawing session, the idle deadline and the
// window-open flag, and is released before the window or the scheduler is called.
class Desenho {
 public:
  using Relogio = std::chrono::steady_clock;
  // Runs f at (or after) quando on another thread; false when it cannot take the item (f dropped).
  // Production passes Temporizador::agendar. The scheduler must be stopped before the Desenho goes.
  using Agendar = std::function<bool(Relogio::time_point quando, std::function<void()> f)>;
  using Agora = std::function<Relogio::time_point()>;

  Desenho(JanelaDesenho& janela, Agendar agendar, Agora agora = [] { return Relogio::now(); });
  Desenho(const Desenho&) = delete;
  Desenho& operator=(const Desenho&) = delete;

  // A drawing request: "p" adds 1 to 400 points to stroke i (clamped into [0, 1]; NaN counts as 0),
  // "c" clears, "off" closes; anything else, and a "p" with no or too many points, does nothing.
  void desenhoRecebido(const void* sessao, std::string_view acao, std::int64_t i, std::span<const PontoNormal> pts);
  // Clears the strokes and leaves the overlay open (also when the streamed monitor changes).
  void drLimpar();
  // Clears everything, stops the idle timer and closes the overlay.
  void drFechar();
  // A session has closed; ultima when none remains. Closes when it was the drawing session or the last.
  void drSessaoSaiu(const void* sessao, bool ultima);

  // Called by the overlay's thread when its loop has ended.
  void janelaSaiu();
  bool janelaAberta() const;

  // Visits every stroke's points in order under the drawing lock, for the painter. visitar must not
  // call back into this object; it may take the captured rectangle's read lock (always in that order:
  // drawing lock first).
  template <class F>
  void paraCadaTraco(F&& visitar) const {
    std::lock_guard lk(mu_);
    for (const drTraco& t : tracos_) visitar(std::span<const PontoNormal>(t.pts));
  }

 private:
  void agendarPrazo(Relogio::time_point quando);
  void prazoChegou();
  void esquecerTudo();  // with mu_ held

  JanelaDesenho& janela_;
  const Agendar agendar_;
  const Agora agora_;
  mutable std::mutex mu_;
  std::vector<drTraco> tracos_;                  // mu_
  const void* sessaoDesenho_ = nullptr;          // mu_
  // The idle timer as one deadline, pushed forward by every accepted "p", and at most one scheduled
  // item: when it fires early it schedules itself again for the deadline. A flood of points thus
  // costs no timer items.
  std::optional<Relogio::time_point> prazo_;     // mu_
  bool itemAgendado_ = false;                    // mu_
  bool janelaAberta_ = false;                    // mu_
};

}  // namespace quorva
