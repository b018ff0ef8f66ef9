// Who owns a selection, in words for a diagnostic line: the owner window's WM_CLASS class and
// the name of the owning process's executable (from _NET_WM_PID).
// For the backend's .cpp files only: it brings in Xlib.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace quorva {

// "(nenhum)" without an owner; else "<class>/<executable>", each "?" when it cannot be found.
// Both come from other programs, so control characters become '?' and each is cut at 80 bytes.
std::string descreverDonoSelecao(Display* d, Window dono, Atom atomoPid);

// A name another program chose (a class, an atom), fit for a diagnostic line: control characters
// become '?', at most 80 bytes, "?" when empty.
std::string nomeLimpo(std::string_view nome);

}  // namespace quorva
