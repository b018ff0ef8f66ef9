// Synthetic mouse and keyboard input on the desktop a thread is attached to (see platform/mesa.h),
// and the blocking of the computer's own keyboard and mouse.
//
// The records are those of Windows' SendInput, so that the mapping of the technician's events onto
// them is one portable piece of code; each backend turns one record into one injected event.
//
// Lifecycle: made by Mesa::criarInjetor for one EstadoMesa; it follows that EstadoMesa's attach()
// calls by itself (after a change of desktop the next record goes to the new one). Destroying it
// undoes a block it applied.
//
// Threads: an Injetor belongs to the thread of its EstadoMesa; every method is called from that
// thread only.
#pragma once

#include <cstdint>

#include "platform/telas.h"

namespace quorva {

// MOUSEINPUT flags.
inline constexpr std::uint32_t kMouseMove = 0x0001;
inline constexpr std::uint32_t kMouseLeftDown = 0x0002;
inline constexpr std::uint32_t kMouseLeftUp = 0x0004;
inline constexpr std::uint32_t kMouseRightDown = 0x0008;
inline constexpr std::uint32_t kMouseRightUp = 0x0010;
inline constexpr std::uint32_t kMouseMiddleDown = 0x0020;
inline constexpr std::uint32_t kMouseMiddleUp = 0x0040;
inline constexpr std::uint32_t kMouseWheel = 0x0800;
inline constexpr std::uint32_t kMouseVirtualDesk = 0x4000;
inline constexpr std::uint32_t kMouseAbsolute = 0x8000;
// KEYBDINPUT flags.
inline constexpr std::uint32_t kKeyExtended = 0x0001;
inline constexpr std::uint32_t kKeyUp = 0x0002;
inline constexpr std::uint32_t kKeyUnicode = 0x0004;
// One wheel notch.
inline constexpr std::int32_t kWheelDelta = 120;

// One mouse input: with kMouseAbsolute, dx and dy run from 0 to 65535 over the primary display, or
// over the virtual screen with kMouseVirtualDesk; dados is the wheel amount (positive: away from the
// user).
struct EntradaMouse {
  std::uint32_t flags = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dados = 0;
  bool operator==(const EntradaMouse&) const = default;
};

// One keyboard input: a virtual-key code, or with kKeyUnicode a UTF-16 unit in scan.
struct EntradaTeclado {
  std::uint16_t vk = 0;
  std::uint16_t scan = 0;
  std::uint32_t flags = 0;
  bool operator==(const EntradaTeclado&) const = default;
};

class Injetor {
 public:
  virtual ~Injetor() = default;
  // One input each, like SendInput with a count of 1; failures are not reported.
  virtual void enviarMouse(const EntradaMouse& m) = 0;
  virtual void enviarTeclado(const EntradaTeclado& k) = 0;
  // BlockInput: while on, the computer's own keyboard and mouse do nothing; injected input still
  // works. Failures are not reported.
  virtual void bloquearEntrada(bool on) = 0;
  // The virtual screen (SM_XVIRTUALSCREEN/SM_YVIRTUALSCREEN and SM_CXVIRTUALSCREEN/
  // SM_CYVIRTUALSCREEN; X11: the root window); empty when unknown.
  virtual Retangulo telaVirtual() = 0;
};

}  // namespace quorva
