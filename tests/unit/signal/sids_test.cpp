#include "signal/sids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Instante = std::chrono::steady_clock::time_point;

struct PassoSid {
  std::chrono::seconds depois;  // since the start of the case
  std::string sid;
  bool visto;
};

std::ostream& operator<<(std::ostream& os, const PassoSid& p) {
  return os << "t=" << p.depois.count() << "s " << p.sid << " -> " << p.visto;
}

TEST(SeenSid, LembraPorDezMinutos) {
  const PassoSid passos[] = {
      {0s, "a", false},     // new
      {0s, "a", true},      // again at once
      {1s, "b", false},     // another id is independent
      {599s, "a", true},    // still within 10 minutes
      {600s, "a", true},    // exactly 600 s: not more than 10 minutes ago
      {601s, "a", false},   // expired: new again, recorded with this time
      {601s, "b", true},    // b was first seen 600 s ago
      {602s, "b", false},   // now 601 s ago
      {1201s, "a", true},   // the renewed a is 600 s old
      {1202s, "a", false},
  };
  Instante agora{};
  const Instante inicio = agora;
  SidsVistos sids([&agora] { return agora; });
  for (const auto& p : passos) {
    agora = inicio + p.depois;
    EXPECT_EQ(sids.seenSid(p.sid), p.visto) << p;
  }
}

TEST(SeenSid, VarreOsExpiradosEmCadaConsulta) {
  Instante agora{};
  SidsVistos sids([&agora] { return agora; });
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(sids.seenSid("sid-" + std::to_string(i)));
  agora += 601s;
  // A check of any id forgets every expired one: all of them are new again.
  EXPECT_FALSE(sids.seenSid("outro"));
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(sids.seenSid("sid-" + std::to_string(i)));
  EXPECT_TRUE(sids.seenSid("outro"));
}

}  // namespace
}  // namespace quorva
