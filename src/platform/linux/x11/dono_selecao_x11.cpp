#include "platform/linux/x11/dono_selecao_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/posse.h"
#include "platform/linux/x11/propriedade_x11.h"

namespace quorva {
namespace {

constexpr std::size_t kMaximoNome = 80;

std::string classe(Display* d, Window w) {
  XClassHint dica{};
  if (!XGetClassHint(d, w, &dica)) return "?";
  const PosseC<char, XFree> nome(dica.res_name);
  const PosseC<char, XFree> cls(dica.res_class);
  return cls ? nomeLimpo(cls.get()) : "?";
}

std::optional<long> pid(Display* d, Window w, Atom atomoPid) {
  const auto p = lerPropriedadeX11(d, w, atomoPid, 1, XA_CARDINAL);
  if (!p || p->tipo != XA_CARDINAL || p->formato != 32 || p->itens != 1) return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const long valor = *reinterpret_cast<const long*>(p->dados.get());
  if (valor <= 0) return std::nullopt;
  return valor;
}

std::string executavel(const std::optional<long>& p) {
  if (!p) return "?";
  std::error_code ec;
  const auto alvo = std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(*p) / "exe", ec);
  if (ec) return "?";
  return nomeLimpo(alvo.filename().string());
}

}  // namespace

std::string nomeLimpo(std::string_view nome) {
  std::string r(nome.substr(0, kMaximoNome));
  for (char& c : r) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return r.empty() ? "?" : r;
}

std::string descreverDonoSelecao(Display* d, Window dono, Atom atomoPid) {
  if (dono == None) return "(nenhum)";
  return classe(d, dono) + "/" + executavel(pid(d, dono, atomoPid));
}

}  // namespace quorva
