#include "signal/sids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/captura_log.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Instante = std::chrono::steady_clock::time_point;

struct PassoSid {
  std::chrono::seconds depois;  // since the start of the case
  std::string sid;
  RegistroSid registro;
};

std::ostream& operator<<(std::ostream& os, const PassoSid& p) {
  return os << "t=" << p.depois.count() << "s " << p.sid << " -> " << p.registro;
}

constexpr auto novo = RegistroSid::novo;
constexpr auto visto = RegistroSid::visto;
constexpr auto semEspaco = RegistroSid::semEspaco;

TEST(SeenSid, LembraPorDezMinutos) {
  const PassoSid passos[] = {
      {0s, "a", novo},
      {0s, "a", visto},     // again at once
      {1s, "b", novo},      // another id is independent
      {599s, "a", visto},   // still within 10 minutes
      {600s, "a", visto},   // exactly 600 s: not more than 10 minutes ago
      {601s, "a", novo},    // expired: new again, recorded with this time
      {601s, "b", visto},   // b was first seen 600 s ago
      {602s, "b", novo},    // now 601 s ago
      {1201s, "a", visto},  // the renewed a is 600 s old
      {1202s, "a", novo},
  };
  Instante agora{};
  const Instante inicio = agora;
  SidsVistos sids([&agora] { return agora; });
  for (const auto& p : passos) {
    agora = inicio + p.depois;
    EXPECT_EQ(sids.seenSid(p.sid), p.registro) << p;
  }
}

TEST(SeenSid, VarreOsExpiradosEmCadaConsulta) {
  Instante agora{};
  SidsVistos sids([&agora] { return agora; });
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(sids.seenSid("sid-" + std::to_string(i)), novo);
  agora += 601s;
  // A check of any id forgets every expired one: all of them are new again.
  EXPECT_EQ(sids.seenSid("outro"), novo);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(sids.seenSid("sid-" + std::to_string(i)), novo);
  EXPECT_EQ(sids.seenSid("outro"), visto);
}

TEST(SeenSid, MemoriaPadraoTemTeto) {
  teste::CapturaLog log;
  SidsVistos sids;
  for (std::size_t i = 0; i < kMaximoSidsLembrados; ++i) ASSERT_EQ(sids.seenSid(std::to_string(i)), novo) << i;
  EXPECT_EQ(sids.seenSid("mais um"), semEspaco);
  EXPECT_EQ(sids.seenSid("mais um"), semEspaco);  // not recorded
  EXPECT_EQ(sids.seenSid("0"), visto);            // replays are still recognised
  EXPECT_EQ(sids.lembrados(), kMaximoSidsLembrados);
}

// Full: new ids are left out, one notice per burst; the next burst, after the memory has emptied
// to half, is noticed again.
TEST(SeenSid, CheiaAvisaUmaVezPorRajada) {
  teste::CapturaLog log;
  Instante agora{};
  SidsVistos sids([&agora] { return agora; }, 4);
  for (const char* s : {"a", "b", "c", "d"}) EXPECT_EQ(sids.seenSid(s), novo) << s;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sids.seenSid("e" + std::to_string(i)), semEspaco);
  agora += 601s;  // all four expire
  for (const char* s : {"f", "g", "h", "i"}) EXPECT_EQ(sids.seenSid(s), novo) << s;
  EXPECT_EQ(sids.seenSid("j"), semEspaco);
  EXPECT_EQ(sids.seenSid("k"), semEspaco);

  int avisos = 0;
  for (const auto& t : log.textos()) {
    if (t.starts_with("ofertas descartadas: memória de sids cheia")) {
      EXPECT_EQ(t, "ofertas descartadas: memória de sids cheia (4 sids nos últimos 10 minutos)");
      ++avisos;
    }
  }
  EXPECT_EQ(avisos, 2);
}

}  // namespace
}  // namespace quorva
