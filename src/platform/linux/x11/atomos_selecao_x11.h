// The atoms the clipboard backend uses on one connection, interned together in one round trip.
// For the backend's .cpp files only: it brings in Xlib.
#pragma once

#include <X11/Xlib.h>

namespace quorva {

struct AtomosSelecaoX11 {
  Atom clipboard = 0;
  Atom targets = 0;
  Atom timestamp = 0;
  Atom multiple = 0;
  Atom atomPair = 0;
  Atom incr = 0;
  Atom utf8 = 0;
  Atom textoPlano = 0;  // text/plain;charset=utf-8
  Atom texto = 0;       // TEXT
  Atom uriList = 0;
  Atom gnome = 0;        // x-special/gnome-copied-files
  Atom leitura[2] = {};  // where owners put what we asked for (used in turn)
  Atom carimbo = 0;      // appended to with nothing, for a server timestamp
  Atom pid = 0;          // _NET_WM_PID

  // False when the connection failed.
  bool internar(Display* d);
};

}  // namespace quorva
