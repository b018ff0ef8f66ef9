// The MQTT library's own error messages in the process log.
#pragma once

#include <string>
#include <string_view>

namespace quorva {

// From now on the library's errors (not its protocol chatter) become process log lines
// "mqtt <date> <time> <message>". Process-wide; calling it again changes nothing.
void rotearLogMqtt();

// What the library's trace callback does with one message: messages of level ERROR and above
// (the library's MQTTASYNC_TRACE_LEVELS) become "mqtt " lines; the rest is dropped.
void repassarMensagemMqtt(int nivel, const char* mensagem);

// The library's message as one log line: without the time stamp it puts in front
// ("20261216 100000.123 ") and with its line breaks turned into spaces.
std::string textoMqtt(std::string_view mensagem);

}  // namespace quorva
