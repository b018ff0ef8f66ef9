/*
 * Tests the os-release reader. nomeDoOsRelease takes the text of such a file and returns its
 * PRETTY_NAME, and nomeDistribuicao returns the name from the first file in a list that exists.
 * The parsing cases cover double and single quotes, unquoted values, CRLF, a repeated key (the
 * last one wins), comments, look-alike keys and empty input. In the escape case, a backslash
 * before `"`, `\`, `$` or a backtick is dropped, while `\n` stays as two characters.
 */
#include "platform/linux/posix/os_release.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/pasta_temporaria.h"

namespace quorva {
namespace {

TEST(OsRelease, NomeBonito) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  const Caso casos[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'", "Fedora Linux 40 (Workstation Edition)"},
      {"PRETTY_NAME=Arch\n", "Arch"},
      {"PRETTY_NAME=\"Quoted \\\"name\\\" \\\\ \\$HOME \\` \\n\"\n", "Quoted \"name\" \\ $HOME ` \\n"},
      {"PRETTY_NAME=\"Com CRLF\"\r\n", "Com CRLF"},
      {"PRETTY_NAME=\"primeiro\"\nPRETTY_NAME=\"segundo\"\n", "segundo"},
      {"#PRETTY_NAME=\"comentário\"\nNAME=x\n", ""},
      {"XPRETTY_NAME=\"outro\"\n", ""},
      {"PRETTY_NAME=\"\"\n", ""},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(nomeDoOsRelease(c.texto), c.esperado) << c.texto;
}

TEST(OsRelease, PrimeiroArquivoQueExiste) {
  teste::PastaTemporaria pasta;
  std::ofstream(pasta / "b") << "PRETTY_NAME=\"Segundo\"\n";
  std::ofstream(pasta / "c") << "PRETTY_NAME=\"Terceiro\"\n";
  // a does not exist and is skipped, so b wins over c. A list holding only missing files gives an
  // empty name.
  EXPECT_EQ(nomeDistribuicao({pasta / "a", pasta / "b", pasta / "c"}), "Segundo");
  EXPECT_EQ(nomeDistribuicao({pasta / "a"}), "");
}

}  // namespace
}  // namespace quorva
