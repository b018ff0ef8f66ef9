/*
 * Describes the owner of an X selection as "class/executable". The class comes from the window's
 * WM_CLASS hint, and the executable from the /proc link of the process id read from a window
 * property. Each part becomes "?" when it cannot be read. Both parts pass through nomeLimpo, which
 * bounds their length and replaces control characters before they reach a message.
 */
#include "platform/linux/dono_selecao_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/posse.h"

namespace quorva {
namespace {

constexpr std::size_t kMaximoNome = 80;

std::string classe(Display* d, Window w) {
  XClassHint dica{};
  if (!XGetClassHint(d, w, &dica)) return "?";
  // res_name is unused but still owned here, so both strings Xlib allocated get freed.
  const PosseC<char, XFree> nome(dica.res_name);
  const PosseC<char, XFree> cls(dica.res_class);
  return cls ? nomeLimpo(cls.get()) : "?";
}

std::optional<long> pid(Display* d, Window w, Atom atomoPid) {
  Atom tipo = 0;
  int formato = 0;
  unsigned long n = 0;
  unsigned long resto = 0;
  unsigned char* bruto = nullptr;
  // Asks for one 32-bit item, without deleting the property.
  const int st = XGetWindowProperty(d, w, atomoPid, 0, 1, False, XA_CARDINAL, &tipo, &formato, &n, &resto, &bruto);
  const PosseC<unsigned char, XFree> dados(bruto);
  if (st != Success || tipo != XA_CARDINAL || formato != 32 || n != 1) return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const long valor = *reinterpret_cast<const long*>(dados.get());
  // A pid of zero or below names no process.
  if (valor <= 0) return std::nullopt;
  return valor;
}

std::string executavel(const std::optional<long>& p) {
  if (!p) return "?";
  std::error_code ec;
  // Fails when the process has exited or its link cannot be read, giving "?".
  const auto alvo = std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(*p) / "exe", ec);
  if (ec) return "?";
  return nomeLimpo(alvo.filename().string());
}

}  // namespace

std::string nomeLimpo(std::string_view nome) {
  std::string r(nome.substr(0, kMaximoNome));
  for (char& c : r) {
    // Bytes below 0x20 and DEL (0x7F) each become '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  // An empty name still shows as "?" rather than vanishing from the message.
  return r.empty() ? "?" : r;
}

std::string descreverDonoSelecao(Display* d, Window dono, Atom atomoPid) {
  // None means nobody owns the selection.
  if (dono == None) return "(nenhum)";
  return classe(d, dono) + "/" + executavel(pid(d, dono, atomoPid));
}

}  // namespace quorva
