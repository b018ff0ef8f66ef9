// Measuring copied folders: what a folder counts, each folder's limits, and the budget of a whole
// list, with a clock that moves 1 ms at each look so that time limits are counted in looks.
#include "files/medida_pastas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/formato.h"
#include "support/arquivos.h"
#include "support/captura_log.h"
#include "unit/files/area_teste.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::escreverArquivo;

// A clock that moves 1 ms every time it is read.
MedidaLista::Relogio relogioDeLeituras() {
  auto lidas = std::make_shared<std::int64_t>(0);
  return [lidas] { return MedidaLista::Instante(std::chrono::milliseconds(++*lidas)); };
}

// Counts the folders opened by whole path: one per folder walked.
struct DiscoContado : teste::DiscoFalso {
  int aberturas = 0;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string& caminho) override {
    ++aberturas;
    return DiscoFalso::abrirPasta(caminho);
  }
};

class MedidaPastasTeste : public ::testing::Test {
 protected:
  // n folders of `arquivos` files of 10 bytes each, side by side.
  std::vector<std::string> pastas(int n, int arquivos) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
      const fs::path p = base.tmp / "lista" / std::to_string(100 + i);
      fs::create_directories(p);
      for (int j = 0; j < arquivos; ++j) escreverArquivo(p / std::to_string(j), std::string(10, 'x'));
      v.push_back(p.string());
    }
    return v;
  }

  teste::DiscoComAreaTemporaria base;
  Disco& disco = base.disco;
  teste::CapturaLog log;
};

TEST_F(MedidaPastasTeste, MedirPastaContaArquivosSemSeguirLinks) {
  const fs::path p = base.tmp / "medir";
  fs::create_directories(p / "sub" / "mais");
  escreverArquivo(p / "a.txt", "12345");
  escreverArquivo(p / "sub" / "b.bin", std::string(1000, 'b'));
  escreverArquivo(p / "sub" / "mais" / "c", "");
  fs::create_directory_symlink("/etc", p / "etc");
  fs::create_directory_symlink(".", p / "sub" / "laco");
  fs::create_symlink(p / "a.txt", p / "link.txt");

  MedidaLista medida(disco);
  MedidaPasta m = medida.medir(p.string());
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_EQ(m.bytes, 1005);

  EXPECT_EQ(medida.medir((p / "nada").string()).arquivos, 0);
}

TEST_F(MedidaPastasTeste, LimitesDeCadaPastaEDaLista) {
  const auto lista = pastas(10, 20);
  struct Caso {
    const char* nome;
    LimitesMedida limites;
    std::vector<std::int64_t> arquivos;  // counted in each folder, in list order
    bool limiteDaLista;                  // the list's budget ran out (logged once)
  };
  const auto limites = [](auto mudar) {
    LimitesMedida l;
    mudar(l);
    return l;
  };
  const Caso casos[] = {
      {"sem limite alcançado", {}, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, false},
      {"arquivos por pasta", limites([](LimitesMedida& l) { l.arquivosPorPasta = 5; }),
       {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, false},
      {"tempo por pasta", limites([](LimitesMedida& l) { l.tempoPorPasta = 7ms; }), {7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
       false},
      {"entradas da lista", limites([](LimitesMedida& l) { l.entradasPorLista = 50; }),
       {20, 20, 10, 0, 0, 0, 0, 0, 0, 0}, true},
      // The first folder starts the list's 45 ms at its first look; 42 looks later the third one
      // is cut after 3 files.
      {"tempo da lista", limites([](LimitesMedida& l) { l.tempoPorLista = 45ms; }), {20, 20, 3, 0, 0, 0, 0, 0, 0, 0},
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::size_t antes = log.textos().size();
    MedidaLista medida(disco, c.limites, relogioDeLeituras());
    std::vector<std::int64_t> arquivos;
    for (const auto& p : lista) {
      const MedidaPasta m = medida.medir(p);
      EXPECT_EQ(m.bytes, m.arquivos * 10);
      arquivos.push_back(m.arquivos);
    }
    EXPECT_EQ(arquivos, c.arquivos);
    std::vector<std::string> esperado;
    if (c.limiteDaLista) {
      esperado.push_back(formatar("medida de pastas: limite da lista atingido (%d entradas ou %d ms); as pastas "
                                  "seguintes ficam com o que foi contado",
                                  c.limites.entradasPorLista, c.limites.tempoPorLista.count()));
    }
    const auto textos = log.textos();
    EXPECT_EQ(std::vector<std::string>(textos.begin() + static_cast<std::ptrdiff_t>(antes), textos.end()), esperado);
  }
}

// The same big folder copied over and over is walked once, whatever the list's budget.
TEST_F(MedidaPastasTeste, MesmaPastaRepetidaEMedidaUmaVez) {
  const auto lista = pastas(1, 50);
  DiscoContado contado;
  contado.real = &disco;
  LimitesMedida limites;
  limites.entradasPorLista = 60;
  MedidaLista medida(contado, limites, relogioDeLeituras());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(medida.medir(lista[0]), (MedidaPasta{50, 500})) << i;
  EXPECT_EQ(contado.aberturas, 1);
  EXPECT_TRUE(log.textos().empty());
}

}  // namespace
}  // namespace quorva
