/*
 * Runs a channel's user callbacks and waits for its send queue to drain. Each callback sits in a
 * shared_ptr. A delivery copies that pointer under mu_ and makes the call with the lock released,
 * so a callback may replace handlers or close the channel, and the copy keeps it alive through the
 * call. fechamentoEntregue_ gates every delivery: once the close event or silenciar sets it,
 * nothing more is delivered. AvisoFila is a counter and condition variable that the transport
 * bumps on low-queue events.
 */
#include "rtc/canal_dados.h"

#include <exception>

#include "base/registro.h"

namespace quorva {
namespace {

// Empty handlers are skipped, and any exception is logged with the channel's label instead of
// escaping to the caller.
template <class F, class... A>
void chamar(const std::string& rotulo, const std::shared_ptr<const F>& f, A&&... args) {
  if (!f || !*f) return;
  try {
    (*f)(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    logar("rtc: callback do canal", rotulo, "falhou:", e.what());
  } catch (...) {
    logar("rtc: callback do canal", rotulo, "falhou");
  }
}

}  // namespace

void CanalDados::aoAbrir(AoEvento f) {
  std::lock_guard l(mu_);
  aoAbrir_ = std::make_shared<const AoEvento>(std::move(f));
}

void CanalDados::aoFechar(AoEvento f) {
  std::lock_guard l(mu_);
  aoFechar_ = std::make_shared<const AoEvento>(std::move(f));
}

void CanalDados::aoTexto(AoTexto f) {
  std::lock_guard l(mu_);
  aoTexto_ = std::make_shared<const AoTexto>(std::move(f));
}

void CanalDados::aoBinario(AoBinario f) {
  std::lock_guard l(mu_);
  aoBinario_ = std::make_shared<const AoBinario>(std::move(f));
}

void CanalDados::entregarAbertura() {
  std::shared_ptr<const AoEvento> f;
  {
    std::lock_guard l(mu_);
    if (fechamentoEntregue_) return;
    f = aoAbrir_;
  }
  chamar(rotulo_, f);
}

void CanalDados::entregarFechamento() {
  std::shared_ptr<const AoEvento> f;
  {
    std::lock_guard l(mu_);
    // Setting the flag under the lock delivers the close at most once, even when two threads race
    // here.
    if (fechamentoEntregue_) return;
    fechamentoEntregue_ = true;
    f = aoFechar_;
  }
  chamar(rotulo_, f);
  // Nothing follows the close: drop the handlers (and whatever they hold) now.
  silenciar();
}

void CanalDados::silenciar() {
  std::shared_ptr<const AoEvento> a, f;
  std::shared_ptr<const AoTexto> t;
  std::shared_ptr<const AoBinario> b;
  {
    std::lock_guard l(mu_);
    fechamentoEntregue_ = true;
    a.swap(aoAbrir_);
    f.swap(aoFechar_);
    t.swap(aoTexto_);
    b.swap(aoBinario_);
  }
  // Released outside the lock: a handler's captures may reach back into this channel.
}

void CanalDados::entregarTexto(std::string_view texto) {
  std::shared_ptr<const AoTexto> f;
  {
    std::lock_guard l(mu_);
    if (fechamentoEntregue_) return;
    f = aoTexto_;
  }
  chamar(rotulo_, f, texto);
}

void CanalDados::entregarBinario(std::span<const std::uint8_t> dados) {
  std::shared_ptr<const AoBinario> f;
  {
    std::lock_guard l(mu_);
    if (fechamentoEntregue_) return;
    f = aoBinario_;
  }
  chamar(rotulo_, f, dados);
}

void AvisoFila::notificar() {
  {
    std::lock_guard l(mu_);
    ++avisos_;
  }
  cv_.notify_all();
}

std::uint64_t AvisoFila::contagem() {
  std::lock_guard l(mu_);
  return avisos_;
}

bool AvisoFila::esperarOutro(std::uint64_t visto, std::chrono::steady_clock::time_point fim) {
  std::unique_lock l(mu_);
  return cv_.wait_until(l, fim, [&] { return avisos_ != visto; });
}

bool CanalDados::esperarFilaAte(std::uint64_t limite, std::chrono::milliseconds maximo) {
  const auto fim = std::chrono::steady_clock::now() + maximo;
  // The mark is set before the first check, so a drain from this point on raises a notice.
  definirMarcaFila(limite);
  for (;;) {
    // The count is taken before the queue is checked. A notice that lands between the check and
    // the wait changes the count, so esperarOutro returns at once instead of sleeping until fim.
    const std::uint64_t visto = avisoFila_->contagem();
    // Read with no lock of ours held: the transport may hold its own while it notifies.
    if (bufferedAmount() <= limite || !estaAberto()) return bufferedAmount() <= limite;
    if (!avisoFila_->esperarOutro(visto, fim)) return false;
  }
}

}  // namespace quorva
