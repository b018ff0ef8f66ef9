/*
 * Replaces the global non-aligned operator new and delete with malloc and free wrappers. While a
 * MedidorAlocacao is alive, they track the largest request and a running total of usable bytes,
 * keeping its peak. The counters are atomics raised through relaxed compare-and-swap loops, so
 * threads may allocate at once. Under clang sanitizers the replacement is left out and
 * medidorAlocacaoDisponivel answers false.
 */
#include "support/memoria/medidor_alocacao.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORVA_NEW_DO_SANITIZADOR 1
#endif
#endif

namespace quorva::teste {
namespace {

std::atomic<bool> medindo{false};
std::atomic<std::size_t> maiorPedido{0};
// Live bytes relative to the start of the measurement; blocks allocated before it and freed during
// it make this go below zero, which is why it is signed.
std::atomic<std::int64_t> vivos{0};
std::atomic<std::int64_t> picoVivos{0};

template <class T>
void maximo(std::atomic<T>& alvo, T valor) {
  T atual = alvo.load(std::memory_order_relaxed);
  // Retries only while valor is still larger; a failed compare_exchange reloads atual, so a
  // concurrent larger value ends the loop.
  while (valor > atual && !alvo.compare_exchange_weak(atual, valor, std::memory_order_relaxed)) {
  }
}

#ifndef QUORVA_NEW_DO_SANITIZADOR
void* alocar(std::size_t n) {
  // A zero-byte request still gets a distinct non-null block, as operator new requires.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  if (medindo.load(std::memory_order_relaxed)) {
    maximo(maiorPedido, n);
    // The usable size can exceed n, and the same size is subtracted on free. fetch_add returns the
    // old total, so the size is added once more to get the new total.
    const auto agora = vivos.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                       static_cast<std::int64_t>(malloc_usable_size(p));
    maximo(picoVivos, agora);
  }
  return p;
}

void liberar(void* p) {
  if (p != nullptr && medindo.load(std::memory_order_relaxed)) {
    vivos.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  }
  std::free(p);
}
#endif

}  // namespace

#ifdef QUORVA_NEW_DO_SANITIZADOR
bool medidorAlocacaoDisponivel() { return false; }
#else
bool medidorAlocacaoDisponivel() { return true; }
#endif

MedidorAlocacao::MedidorAlocacao() {
  maiorPedido = 0;
  vivos = 0;
  picoVivos = 0;
  // medindo is set last so that no allocation is counted before the counters are zeroed.
  medindo = true;
}
MedidorAlocacao::~MedidorAlocacao() { medindo = false; }
std::size_t MedidorAlocacao::maior() const { return maiorPedido; }
// picoVivos starts at zero and only rises, so the cast never sees a negative value.
std::size_t MedidorAlocacao::picoEmUso() const { return static_cast<std::size_t>(picoVivos.load()); }

}  // namespace quorva::teste

#ifndef QUORVA_NEW_DO_SANITIZADOR
// Plain (non-aligned) forms only; the aligned ones keep the library's pair of new and delete.
void* operator new(std::size_t n) { return quorva::teste::alocar(n); }
void* operator new[](std::size_t n) { return quorva::teste::alocar(n); }
void operator delete(void* p) noexcept { quorva::teste::liberar(p); }
void operator delete[](void* p) noexcept { quorva::teste::liberar(p); }
void operator delete(void* p, std::size_t) noexcept { quorva::teste::liberar(p); }
void operator delete[](void* p, std::size_t) noexcept { quorva::teste::liberar(p); }
#endif
