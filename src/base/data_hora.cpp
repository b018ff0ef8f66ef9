#include "base/data_hora.h"

#include <cstdio>
#include <ctime>

namespace quorva {

std::string carimboLocal(char separadorData, std::chrono::system_clock::time_point quando) {
  const std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d %02d:%02d:%02d", tm.tm_year + 1900, separadorData, tm.tm_mon + 1,
                separadorData, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string textoDuracao(std::chrono::milliseconds d) {
  std::int64_t ms = d.count();
  if (ms == 0) return "0s";
  std::string texto = ms < 0 ? "-" : "";
  if (ms < 0) ms = -ms;
  if (ms < 1000) return texto + std::to_string(ms) + "ms";
  const std::int64_t horas = ms / 3600000;
  const std::int64_t minutos = ms / 60000 % 60;
  if (horas > 0) texto += std::to_string(horas) + "h";
  if (horas > 0 || minutos > 0) texto += std::to_string(minutos) + "m";
  texto += std::to_string(ms / 1000 % 60);
  if (const auto fracao = static_cast<int>(ms % 1000); fracao > 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%03d", fracao);
    std::string casas = buf;
    while (casas.back() == '0') casas.pop_back();
    texto += casas;
  }
  return texto + "s";
}

std::int64_t agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quorva
