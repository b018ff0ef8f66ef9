/*
 * Runs validarPolitica against a fake platform whose disk is backed by a real Linux disk over a
 * temporary folder. Each case writes a policy file, runs the check, and reads back the one box it
 * showed. Results are 0 for valid and 1 for invalid. With no file argument, a policy.json beside
 * the program is checked.
 */
#include "files/validar_politica.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/posix/disco_linux.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;

class ValidarPoliticaTeste : public testing::Test {
 protected:
  // Set in the body, after every member is built, so the fake disk gets the real Linux disk
  // declared below it.
  ValidarPoliticaTeste() { falsa.disco.real = &disco; }

  fs::path escrever(const fs::path& arquivo, std::string_view json) {
    teste::escreverArquivo(arquivo, json);
    fs::permissions(arquivo, fs::perms(0600));
    return arquivo;
  }
  std::pair<std::string, std::string> mostrada() {
    std::lock_guard lk(falsa.caixa.mu);
    // Exactly one box is expected per check. An empty pair is returned when none was shown, so the
    // caller's checks fail without reading an empty list.
    EXPECT_EQ(falsa.caixa.mostradas.size(), 1u);
    return falsa.caixa.mostradas.empty() ? std::pair<std::string, std::string>{} : falsa.caixa.mostradas.back();
  }

  teste::PastaTemporaria pasta;
  teste::PlataformaFalsa falsa{pasta.caminho()};
  DiscoLinux disco{falsa.sistema, OrigemDisco{}};
};

TEST_F(ValidarPoliticaTeste, PoliticaValidaDoArquivoDado) {
  fs::create_directories(pasta / "a");
  fs::create_directories(pasta / "b");
  const auto arquivo = escrever(pasta / "rascunho.json", "{\"permitir\":[\"" + (pasta / "a").string() + "\",\"" +
                                                             (pasta / "b").string() +
                                                             "\"],\"negar\":[\"/etc\"],\"put_max_mb\":2}");
  // A policy.json beside the program that would not pass is not the one checked.
  escrever(falsa.sistema.exe.parent_path() / "policy.json", "[]");
  // The file given is the one checked: counts come from rascunho.json (2 allowed, 1 denied, 2 MB),
  // and the invalid "[]" beside the program plays no part.
  EXPECT_EQ(validarPolitica(falsa.plataforma, {arquivo.string()}), 0);
  const auto [titulo, texto] = mostrada();
  EXPECT_EQ(titulo, "RadiruZizo Access");
  EXPECT_EQ(texto,
                            "Política válida.\n\nPastas permitidas: 2\nPastas negadas: 1\nSomente leitura: false\n"
                            "Limite de envio: 2 MB (0 = sem limite)\n\nA proteção embutida (dispositivos, rede, "
                            "contas do Windows, config do agente) vale sempre.");
}

// With neither a file nor a policy.json beside the program, every count is zero and the cap reads
// 0, meaning no cap.
TEST_F(ValidarPoliticaTeste, SemArquivoValeSoAProtecaoEmbutida) {
  EXPECT_EQ(validarPolitica(falsa.plataforma, {}), 0);
  EXPECT_EQ(mostrada().second,
            "Política válida.\n\nPastas permitidas: 0\nPastas negadas: 0\nSomente leitura: false\n"
            "Limite de envio: 0 MB (0 = sem limite)\n\nA proteção embutida (dispositivos, rede, "
            "contas do Windows, config do agente) vale sempre.");
}

// One unknown key makes the whole file invalid, and the box names that key.
TEST_F(ValidarPoliticaTeste, PoliticaInvalidaAoLadoDoPrograma) {
  escrever(falsa.sistema.exe.parent_path() / "policy.json", R"({"somente_leitura":true,"extra":1})");
  EXPECT_EQ(validarPolitica(falsa.plataforma, {}), 1);
  const auto [titulo, texto] = mostrada();
  EXPECT_EQ(titulo, "RadiruZizo Access");
  EXPECT_EQ(texto, "A política NÃO é válida (o agente vai ignorá-la e usar só a proteção embutida):\n\n"
                            "policy.json inválido: chave desconhecida \"extra\"");
}

}  // namespace
}  // namespace quorva
