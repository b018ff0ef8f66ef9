#include "platform/linux/systemd/desligamento_logind.h"

#include <cstdint>

#include "platform/linux/systemd/barramento_sd.h"

namespace quorva {
namespace {

constexpr const char* kDestino = "org.freedesktop.login1";
constexpr const char* kCaminho = "/org/freedesktop/login1";
constexpr const char* kGerente = "org.freedesktop.login1.Manager";

Falha falhaLogind(const std::string& texto) { return Falha{"logind: " + texto}; }

}  // namespace

Erro agendarDesligamento(Desligamento tipo, const std::string& comentario, std::chrono::microseconds atraso) {
  auto bus = abrirBarramentoSistema();
  if (!bus) return falhaLogind(bus.falha().texto);
  {
    ErroSd erro;
    const int r = sd_bus_call_method(bus->get(), kDestino, kCaminho, kGerente, "SetWallMessage", erro.get(), nullptr,
                                     "sb", comentario.c_str(), 1);
    if (r < 0) return falhaLogind(erro.texto(r));
  }
  const auto quando = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch() + atraso)
                          .count();
  ErroSd erro;
  const int r = sd_bus_call_method(bus->get(), kDestino, kCaminho, kGerente, "ScheduleShutdown", erro.get(), nullptr,
                                   "st", tipo == Desligamento::desligar ? "poweroff" : "reboot",
                                   static_cast<std::uint64_t>(quando));
  if (r < 0) return falhaLogind(erro.texto(r));
  return {};
}

}  // namespace quorva
