#include "session/remontagem_ctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/captura_log.h"

namespace quorva {
namespace {

// A JSON object of about `n` bytes whose text holds quotes, backslashes and braces, so that a piece
// may end anywhere inside an escape or a brace that is only text.
std::string objeto(std::size_t n, char marca) {
  std::string texto;
  while (texto.size() < n) texto += std::string("ab\\\"{[}]\\\\") + marca;
  return std::string(R"({"t":"clipt","r":1,"text":")") + texto + "\"}";
}

// Cuts `texto` into the given piece sizes, the rest in the last piece.
std::vector<std::string> cortar(const std::string& texto, const std::vector<std::size_t>& tamanhos) {
  std::vector<std::string> v;
  std::size_t pos = 0;
  for (const std::size_t t : tamanhos) {
    v.push_back(texto.substr(pos, t));
    pos += t;
  }
  v.push_back(texto.substr(pos));
  return v;
}

struct Caso {
  std::string nome;
  std::vector<std::string> mensagens;  // as they arrive
  std::vector<std::string> servidos;   // the texts served, in order
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Remontagem : public ::testing::TestWithParam<Caso> {};

TEST_P(Remontagem, ServeCadaTextoInteiroUmaVezEmOrdem) {
  RemontagemCtl r;
  std::vector<std::string> servidos;
  for (const auto& m : GetParam().mensagens) r.receber(m, [&](std::string_view t) { servidos.emplace_back(t); });
  ASSERT_EQ(servidos.size(), GetParam().servidos.size());
  for (std::size_t i = 0; i < servidos.size(); ++i) EXPECT_TRUE(servidos[i] == GetParam().servidos[i]) << "texto " << i;
}

std::vector<Caso> casos() {
  const std::string a = objeto(1048577, 'a');
  const std::string b = objeto(200000, 'b');
  // webrtcbin's pieces: 56 DATA chunks of 1,184 bytes, sometimes several at once; the last any size.
  const auto pedacosA = cortar(a, {66304, 66304, 142080, 176416, 66304, 66304, 66304, 66304, 66304, 66304});
  // The console's: at most 65,536 bytes, a little less where a code point would be split.
  const auto pedacosB = cortar(b, {65536, 65533, 65535});
  // A last piece of 65,536 bytes or more, told apart only by closing the object.
  const std::string c = objeto(132000, 'c');
  const auto pedacosC = cortar(c, {66304});
  const std::string curta1 = R"({"t":"hello"})", curta2 = R"({"t":"ls","r":2,"p":"/"})";
  const std::string completaLonga = objeto(70000, 'd');
  const std::string lixoLongo(70000, 'x');

  Caso juntos{"dois longos entre curtas", {curta1}, {curta1, a, curta2, b, c, curta1}};
  for (const auto& p : pedacosA) juntos.mensagens.push_back(p);
  juntos.mensagens.push_back(curta2);
  for (const auto& p : pedacosB) juntos.mensagens.push_back(p);
  for (const auto& p : pedacosC) juntos.mensagens.push_back(p);
  juntos.mensagens.push_back(curta1);

  Caso semFecho{"pedaço longo que não fecha o objeto e uma curta depois", {}, {}};
  const std::string aberto = objeto(70000, 'e').substr(0, 66304);
  semFecho.mensagens = {aberto, curta1};
  semFecho.servidos = {aberto + curta1};

  return {
      juntos,
      {"curtas, também as que não são JSON", {curta1, "não é json", "{\"t\":", curta2}, {curta1, "não é json", "{\"t\":", curta2}},
      {"longa completa não espera", {completaLonga, curta1}, {completaLonga, curta1}},
      {"longa que não é JSON não espera", {lixoLongo, curta1}, {lixoLongo, curta1}},
      semFecho,
  };
}

INSTANTIATE_TEST_SUITE_P(Casos, Remontagem, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(RemontagemCtl, TextoAlemDoLimiteEhDescartadoComOsPedacosQueFaltam) {
  teste::CapturaLog log;
  RemontagemCtl r;
  std::vector<std::string> servidos;
  const auto servir = [&](std::string_view t) { servidos.emplace_back(t); };
  // 9 MiB of text in pieces of 65,536 bytes, then a short message.
  const std::string enorme = objeto(9 * 1024 * 1024, 'z');
  for (std::size_t pos = 0; pos < enorme.size(); pos += 65536) r.receber(enorme.substr(pos, 65536), servir);
  r.receber(R"({"t":"hello"})", servir);
  EXPECT_EQ(servidos, std::vector<std::string>{R"({"t":"hello"})"});
  const auto textos = log.textos();
  EXPECT_EQ(std::count(textos.begin(), textos.end(), "canal de controle: texto de mais de 8388608 bytes descartado"), 1)
      << ::testing::PrintToString(textos);
}

}  // namespace
}  // namespace quorva
