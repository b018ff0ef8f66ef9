/*
 * Tests the bridge from the MQTT C client's trace callback to the agent log. textoMqtt drops a
 * leading library stamp (eight digits, a space, then a dotted number and a space), turns inner
 * line breaks into spaces and drops a trailing one. Text that does not match the stamp's shape,
 * such as seven leading digits, is kept as it is. repassarMensagemMqtt forwards only error and
 * severe levels, as log lines prefixed "mqtt ".
 */
#include "signal/log_mqtt.h"

#include <MQTTAsync.h>
#include <gtest/gtest.h>

#include "support/captura_log.h"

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

TEST(RepassarMensagemMqtt, SoErrosComPrefixoAntesDaData) {
  teste::CapturaLog log;
  // MINIMUM and PROTOCOL levels are dropped. The ERROR and SEVERE messages pass whether or not
  // they carry the stamp.
  repassarMensagemMqtt(MQTTASYNC_TRACE_MINIMUM, "=====================");
  repassarMensagemMqtt(MQTTASYNC_TRACE_PROTOCOL, "20261216 100000.123 3 qrva-x -> CONNECT version 4 clean: 1 (0)");
  repassarMensagemMqtt(MQTTASYNC_TRACE_ERROR, "20261216 100000.123 Socket error Broken pipe(32) in Socket_writev");
  repassarMensagemMqtt(MQTTASYNC_TRACE_SEVERE, "falha grave");
  const auto linhas = log.linhas();
  ASSERT_EQ(linhas.size(), 2u);
  const std::pair<std::string_view, std::string_view> esperadas[] = {
      {linhas[0], "Socket error Broken pipe(32) in Socket_writev"},
      {linhas[1], "falha grave"},
  };
  for (const auto& [linha, texto] : esperadas) {
    ASSERT_TRUE(linha.starts_with("mqtt ")) << linha;
    // The log's own stamp follows the "mqtt " prefix, so semCarimbo strips it before the text is
    // compared.
    EXPECT_EQ(teste::CapturaLog::semCarimbo(linha.substr(5)), texto) << linha;
  }
}

}  // namespace
}  // namespace quorva
