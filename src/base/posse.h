// Ownership of C resources: owning pointers with the library's release function, a guard that
// undoes a partial set-up, and user data handed to C callbacks.
#pragma once

#include <memory>
#include <utility>

namespace quorva {

// Releases a C handle with the library's own function; a null handle is left alone.
template <auto Liberar>
struct LiberadorC {
  template <class T>
  void operator()(T* p) const {
    if (p != nullptr) Liberar(p);
  }
};

// std::unique_ptr of a C handle released by Liberar: PosseC<XImage, XDestroyImage>.
template <class T, auto Liberar>
using PosseC = std::unique_ptr<T, LiberadorC<Liberar>>;

// Runs its function when the scope ends, unless dispensar() was called first: the undo step of a
// set-up that may fail half-way.
template <class F>
class GuardaEscopo {
 public:
  explicit GuardaEscopo(F f) : f_(std::move(f)) {}
  ~GuardaEscopo() {
    if (ativo_) f_();
  }
  GuardaEscopo(const GuardaEscopo&) = delete;
  GuardaEscopo& operator=(const GuardaEscopo&) = delete;

  void dispensar() { ativo_ = false; }

 private:
  F f_;
  bool ativo_ = true;
};

// User data of a C callback: a heap copy of `dados` (typically a shared_ptr or weak_ptr) that the
// C side owns from then on and hands back to liberarDadosC<D> (a destroy-notify function) when it
// is done with it. The callback reads it with dadosDeC<D>.
template <class D>
void* dadosParaC(D dados) {
  return new D(std::move(dados));
}

template <class D>
D& dadosDeC(void* p) {
  return *static_cast<D*>(p);
}

template <class D>
void liberarDadosC(void* p) {
  delete static_cast<D*>(p);
}

}  // namespace quorva
