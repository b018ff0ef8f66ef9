// Error values: operations return a failure together with their result instead of throwing.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

namespace quorva {

// One failure; its message is the text shown or logged.
struct Falha {
  std::string texto;
  // The fixed failure this one wraps, when it does (a policy refusal wraps the refusal itself), so
  // that callers can ask what kind of failure it is without reading its text. Compared by address.
  const Falha* envolve = nullptr;
  bool operator==(const Falha&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Falha& f) { return os << "Falha{" << f.texto << "}"; }

// The result of an operation that returns nothing but may fail: empty means success. A caller that
// drops one without looking must say so (std::ignore = ...), which the compiler checks.
class [[nodiscard]] Erro : public std::optional<Falha> {
 public:
  using std::optional<Falha>::optional;
  Erro(std::optional<Falha> f) : std::optional<Falha>(std::move(f)) {}  // NOLINT(google-explicit-constructor)

  friend bool operator==(const Erro& a, const Erro& b) {
    return static_cast<const std::optional<Falha>&>(a) == static_cast<const std::optional<Falha>&>(b);
  }
};

inline Erro falhou(std::string texto) { return Falha{std::move(texto)}; }

// A value or the failure that prevented it.
template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::move(valor)) {}  // NOLINT(google-explicit-constructor)
  Resultado(Falha f) : v_(std::move(f)) {}      // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T&& operator*() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }

  const Falha& falha() const { return std::get<1>(v_); }
  // The failure as an Erro (empty on success), for callers that only pass it on.
  Erro erro() const { return ok() ? Erro{} : Erro{falha()}; }

 private:
  std::variant<T, Falha> v_;
};

template <class T>
std::ostream& operator<<(std::ostream& os, const Resultado<T>& r) {
  if (r.ok()) return os << "ok";
  return os << r.falha();
}

}  // namespace quorva
