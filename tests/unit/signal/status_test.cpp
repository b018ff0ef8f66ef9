/*
 * Checks the status JSON the agent reports and the local-time history lines. A fixed sample status
 * is serialised field by field. The history appears as null when empty and as an array otherwise.
 * A name with invalid UTF-8 still yields output. History entries format local day, month, hour and
 * minute ahead of the event text.
 */
#include "signal/status.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace quorva {
namespace {

// Builds the instant through std::mktime, so the result is in the machine's local zone; tm_isdst =
// -1 lets mktime work out daylight saving itself, and the 30 seconds show that entradaHistorico
// drops seconds rather than rounding.
std::chrono::system_clock::time_point horaLocal(int ano, int mes, int dia, int hora, int minuto) {
  std::tm tm{};
  tm.tm_year = ano - 1900;
  tm.tm_mon = mes - 1;
  tm.tm_mday = dia;
  tm.tm_hour = hora;
  tm.tm_min = minuto;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

Status exemplo() {
  Status s;
  s.Name = "PC1";
  s.ID = "0123456789abcdef";
  s.Brokers = 2;
  s.Sessions = 1;
  s.Updated = 1765000000;
  return s;
}

// An empty History must come out as the literal null, not as [].
TEST(JsonStatus, HistoricoVazioEhNull) {
  EXPECT_EQ(jsonStatus(exemplo()),
            R"({"name":"PC1","id":"0123456789abcdef","version":"1.8.8","brokers":2,"sessions":1,)"
            R"("history":null,"updated":1765000000})");
}

TEST(JsonStatus, HistoricoComEntradasEhLista) {
  Status s = exemplo();
  s.Name = "Recepção \"A\"";
  s.Brokers = 0;
  s.Sessions = 0;
  s.Updated = -1;
  s.History = {"03/03 09:05 – suporte conectou"};
  EXPECT_EQ(jsonStatus(s),
            R"({"name":"Recepção \"A\"","id":"0123456789abcdef","version":"1.8.8","brokers":0,"sessions":0,)"
            R"("history":["03/03 09:05 – suporte conectou"],"updated":-1})");
}

// The lone 0xFF byte becomes U+FFFD (EF BF BD). The first 20 bytes are the 11 of {"name":"PC, then
// 3 for the replacement, then the 6 of ","id".
TEST(JsonStatus, NomeComUtf8InvalidoAindaGeraJson) {
  Status s = exemplo();
  s.Name = std::string("PC\xff", 3);
  EXPECT_EQ(jsonStatus(s).substr(0, 20), "{\"name\":\"PC\xEF\xBF\xBD\",\"id\"");
}

// Each case should come out as DD/MM HH:MM in local time, zero-padded, with the year never shown.
TEST(EntradaHistorico, DiaMesHoraMinutoLocaisComTravessao) {
  struct Caso {
    int ano, mes, dia, hora, minuto;
    const char* evento;
    const char* esperado;
  };
  const Caso casos[] = {
      {2026, 3, 3, 9, 5, "suporte conectou", "03/03 09:05 – suporte conectou"},
      {2025, 12, 31, 23, 59, "suporte desconectou", "31/12 23:59 – suporte desconectou"},
      {2026, 1, 1, 0, 0, "senha de acesso alterada", "01/01 00:00 – senha de acesso alterada"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(entradaHistorico(horaLocal(c.ano, c.mes, c.dia, c.hora, c.minuto), c.evento), c.esperado);
  }
  // The separator is space, U+2013 EN DASH, space.
  EXPECT_NE(entradaHistorico(horaLocal(2026, 3, 3, 9, 5), "x").find(" \xE2\x80\x93 "), std::string::npos);
}

}  // namespace
}  // namespace quorva
