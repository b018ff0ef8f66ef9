/*
 * Checks SistemaLinux against the running test program: an absolute executable path, elevation
 * matching the effective uid, and a Linux kernel version above 2. It also checks that the
 * temporary folder and the environment are read from TMPDIR at each call.
 */
#include "platform/linux/posix/sistema_linux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace quorva {
namespace {

TEST(SistemaLinux, CaminhoDoExecutavelEAdmin) {
  SistemaLinux s;
  EXPECT_EQ(s.caminhoExecutavel().filename(), "test_platform");
  EXPECT_TRUE(s.caminhoExecutavel().is_absolute());
  EXPECT_EQ(s.elevado(), ::geteuid() == 0);
  EXPECT_EQ(s.versao().familia, VersaoSO::Familia::linux);
  EXPECT_GT(s.versao().major, 2u);
}

// Changes the environment: runs while the test program has no other threads.
TEST(SistemaLinux, PastaTemporariaVemDeTMPDIR) {
  const char* antes = std::getenv("TMPDIR");
  const std::string guardado = antes ? antes : "";
  SistemaLinux s;
  ::setenv("TMPDIR", "/var/tmp/outra", 1);
  EXPECT_EQ(s.pastaTemporaria(), "/var/tmp/outra");
  EXPECT_EQ(s.ambiente("TMPDIR"), "/var/tmp/outra");
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR falls back to /tmp, just as an unset one does.
  EXPECT_EQ(s.pastaTemporaria(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(s.pastaTemporaria(), "/tmp");
  EXPECT_EQ(s.ambiente("TMPDIR"), std::nullopt);
  if (antes) ::setenv("TMPDIR", guardado.c_str(), 1);
}

}  // namespace
}  // namespace quorva
