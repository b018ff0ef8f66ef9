// Clicks as the X server's own mouse would: through the "Xvfb mouse" device, not through XTest's
// virtual devices that input injection uses. On a virtual display this is the computer's physical
// input, the one that blocking must stop.
//
//   mouse_xvfb X Y      moves to (X, Y) on the root window and clicks button 1
//
// Exits 0 once the server has taken the events (whether a disabled device let them through is for
// the test to see), 1 when the device is missing.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/posse.h"

namespace {

int fecharDisplay(Display* d) { return XCloseDisplay(d); }
using PosseDisplay = quorva::PosseC<Display, fecharDisplay>;
using PosseDispositivos = quorva::PosseC<XDeviceInfo, XFreeDeviceList>;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: mouse_xvfb X Y\n");
    return 2;
  }
  int eixos[2] = {std::atoi(argv[1]), std::atoi(argv[2])};
  PosseDisplay d(XOpenDisplay(nullptr));
  if (!d) {
    std::fprintf(stderr, "mouse_xvfb: sem display\n");
    return 1;
  }
  int n = 0;
  const PosseDispositivos lista(XListInputDevices(d.get(), &n));
  XID id = 0;
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(lista.get()[i].name, "Xvfb mouse") == 0) id = lista.get()[i].id;
  }
  XDevice* mouse = id != 0 ? XOpenDevice(d.get(), id) : nullptr;
  if (mouse == nullptr) {
    std::fprintf(stderr, "mouse_xvfb: o dispositivo \"Xvfb mouse\" não existe neste display\n");
    return 1;
  }
  const quorva::GuardaEscopo fechar([&] { XCloseDevice(d.get(), mouse); });
  XTestFakeDeviceMotionEvent(d.get(), mouse, False, 0, eixos, 2, CurrentTime);
  XTestFakeDeviceButtonEvent(d.get(), mouse, 1, True, eixos, 2, CurrentTime);
  XTestFakeDeviceButtonEvent(d.get(), mouse, 1, False, eixos, 2, CurrentTime);
  XSync(d.get(), False);
  return 0;
}
