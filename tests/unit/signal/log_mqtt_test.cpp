#include "signal/log_mqtt.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

TEST(TextoMqtt, TiraOCarimboDaBibliotecaEAsQuebrasDeLinha) {
  const std::pair<std::string_view, std::string_view> casos[] = {
      {"20261216 100000.123 Socket error Connection reset by peer(104) in MQTTPacket_Factory for socket 7",
       "Socket error Connection reset by peer(104) in MQTTPacket_Factory for socket 7"},
      {"20261216 100000.123 Error restoring command: rc 5 from pget\n", "Error restoring command: rc 5 from pget"},
      {"sem carimbo\nem duas linhas", "sem carimbo em duas linhas"},
      {"2026121 100000.123 quase carimbo", "2026121 100000.123 quase carimbo"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(textoMqtt(entrada), esperado) << entrada;
}

}  // namespace
}  // namespace quorva
