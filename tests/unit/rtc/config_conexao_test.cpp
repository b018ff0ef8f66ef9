#include "rtc/config_conexao.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

TEST(UrlStunGst, ConverteParaAFormaDoWebrtcbin) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"stun:stun-a.example:19302", "stun://stun-a.example:19302"},
      {"stun:203.0.113.7:3478", "stun://203.0.113.7:3478"},
      {"stun://stun-b.example:3478", "stun://stun-b.example:3478"},
      {"stun:[2001:db8::1]:3478", "stun://[2001:db8::1]:3478"},
      {"stun:h:0019302", "stun://h:19302"},
  };
  for (const auto& [url, esperado] : casos) {
    const auto r = urlStunGst(url);
    ASSERT_TRUE(r.ok()) << url << ": " << r;
    EXPECT_EQ(*r, esperado) << url;
  }
}

// The refusals cover other schemes, a missing host or port, port 0 and ports above 65535,
// non-digits, user info, a path and whitespace.
TEST(UrlStunGst, RecusaOQueNaoEStunHostPorta) {
  for (const std::string url : {"", "stun:", "turn:h:3478", "stuns:h:5349", "h:3478", "stun:h", "stun::3478",
                                "stun:h:", "stun:h:0", "stun:h:65536", "stun:h:34x", "stun:h:-1", "stun:user@h:3478",
                                "stun:h/x:3478", "stun:h :3478"}) {
    const auto r = urlStunGst(url);
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.falha().texto, "servidor STUN inválido: " + url);
  }
}

}  // namespace
}  // namespace quorva
