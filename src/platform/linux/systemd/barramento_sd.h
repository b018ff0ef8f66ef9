// sd-bus handles owned the moment they are obtained, and the system bus connection every D-Bus
// caller of the backend opens for itself (sd-bus connections are not shared between threads).
#pragma once

#include <systemd/sd-bus.h>

#include <string>
#include <string_view>

#include "base/posse.h"
#include "base/resultado.h"

namespace quorva {

using BarramentoSd = PosseC<sd_bus, sd_bus_flush_close_unref>;
using MensagemSd = PosseC<sd_bus_message, sd_bus_message_unref>;
using EncaixeSd = PosseC<sd_bus_slot, sd_bus_slot_unref>;

// An sd_bus_error freed when the scope ends.
class ErroSd {
 public:
  ErroSd() = default;
  ~ErroSd() { sd_bus_error_free(&e_); }
  ErroSd(const ErroSd&) = delete;
  ErroSd& operator=(const ErroSd&) = delete;
  sd_bus_error* get() { return &e_; }
  // The error's own message when the peer sent one, else the text of the negative errno r.
  std::string texto(int r) const;

 private:
  sd_bus_error e_ = SD_BUS_ERROR_NULL;
};

// The system bus; DBUS_SYSTEM_BUS_ADDRESS names another one, as for every sd-bus client.
Resultado<BarramentoSd> abrirBarramentoSistema();

// The text of the negative errno r an sd-bus call returned.
std::string textoErrnoSd(int r);

// The negative errno r of an sd-bus call as "contexto: text".
Falha falhaSd(std::string_view contexto, int r);

}  // namespace quorva
