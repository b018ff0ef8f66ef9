/*
 * Routes the MQTT library's trace messages into the process log: rotearLogMqtt registers repassar
 * once, which forwards to repassarMensagemMqtt; that drops anything below ERROR and logs the rest
 * after textoMqtt strips the time stamp and line breaks.
 */
#include "signal/log_mqtt.h"

#include <MQTTAsync.h>

#include <cctype>
#include <mutex>

#include "base/registro.h"

namespace quorva {
namespace {

void repassar(enum MQTTASYNC_TRACE_LEVELS nivel, char* mensagem) { repassarMensagemMqtt(nivel, mensagem); }

bool digitos(std::string_view s) {
  for (const char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

void repassarMensagemMqtt(int nivel, const char* mensagem) {
  // The library also hands its start-up banner to the callback, whatever the level set.
  if (nivel < MQTTASYNC_TRACE_ERROR || mensagem == nullptr) return;
  logLinhaComPrefixo("mqtt ", textoMqtt(mensagem));
}

std::string textoMqtt(std::string_view m) {
  // "YYYYMMDD HHMMSS.mmm "
  constexpr std::size_t kTamanho = 20;
  // Only a prefix of exactly this shape is cut: "12345678 123456.789 boom" becomes "boom", while
  // "1234 boom" stays whole.
  if (m.size() >= kTamanho && digitos(m.substr(0, 8)) && m[8] == ' ' && digitos(m.substr(9, 6)) && m[15] == '.' &&
      digitos(m.substr(16, 3)) && m[19] == ' ')
    m.remove_prefix(kTamanho);
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.remove_suffix(1);
  std::string s(m);
  // Breaks left inside become spaces, keeping each message on one log line.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

void rotearLogMqtt() {
  static std::once_flag umaVez;
  std::call_once(umaVez, [] {
    MQTTAsync_setTraceLevel(MQTTASYNC_TRACE_ERROR);
    MQTTAsync_setTraceCallback(&repassar);
  });
}

}  // namespace quorva
