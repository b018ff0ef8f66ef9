/*
 * Tests for CaixaMensagemLinux on both of its paths. When there is no usable display, the title
 * and text go to standard error. When there is a display, a dialog program runs with a reduced
 * environment. ProcessosFalsos records the launches without running anything, and ProcessosLinux
 * runs them for real. The last test shows a real dialog on an Xvfb server, finds it with xdotool
 * and confirms it with Return. It then checks that mostrar returned and wrote nothing to standard
 * error.
 */
#include "platform/linux/x11/caixa_mensagem_linux.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

#include "platform/linux/posix/processos_linux.h"
#include "support/plataforma_falsa.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

TEST(CaixaMensagemLinux, SemDisplayVaiParaOErroPadrao) {
  teste::SistemaFalso sistema;  // no DISPLAY
  teste::ProcessosFalsos processos;
  CaixaMensagemLinux caixa(sistema, processos);
  ::testing::internal::CaptureStderr();
  // The fallback writes the title, then the text as given (its own newline kept), each ending with
  // a newline.
  caixa.mostrar("RadiruZizo Access", "linha 1\nlinha 2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "RadiruZizo Access\nlinha 1\nlinha 2\n");
  // With no display, no process is launched at all.
  EXPECT_TRUE(processos.chamadas.empty());
}

TEST(CaixaMensagemLinux, DialogoRecebeSoOQueOXPrecisa) {
  teste::SistemaFalso sistema;
  // SEGREDO stands for any variable the dialog has no use for.
  sistema.env = {{"DISPLAY", ":5"}, {"HOME", "/root"}, {"SEGREDO", "nao-passa"}};
  teste::ProcessosFalsos processos;
  CaixaMensagemLinux caixa(sistema, processos);
  caixa.mostrar("RadiruZizo Access", "texto");
  ASSERT_EQ(processos.chamadas.size(), 1u);
  EXPECT_EQ(processos.chamadas[0].argv[0], "zenity");
  // Only DISPLAY and HOME reach the dialog, in that order; every other variable of the environment
  // is dropped.
  EXPECT_EQ(processos.chamadas[0].ambiente, (std::vector<std::string>{"DISPLAY=:5", "HOME=/root"}));
}

TEST(CaixaMensagemLinux, DisplayInalcancavelVaiParaOErroPadrao) {
  teste::SistemaFalso sistema;
  sistema.env["DISPLAY"] = ":98765";
  // The real process runner is used here, so the dialog program actually starts, fails to reach
  // the display, and mostrar falls back to standard error.
  ProcessosLinux processos;
  CaixaMensagemLinux caixa(sistema, processos);
  ::testing::internal::CaptureStderr();
  caixa.mostrar("RadiruZizo Access", "sem tela");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "RadiruZizo Access\nsem tela\n");
}

// Runs a command with a 30 s limit and returns its output. On any failure it returns a text
// starting with "falha:" or "código N:", so an assertion comparing the result shows the reason.
std::string executarOuFalhar(ProcessosLinux& processos, std::vector<std::string> argv) {
  PedidoProcesso p;
  p.argv = std::move(argv);
  p.limite = 30s;
  auto r = processos.executar(p);
  if (!r) return "falha: " + r.falha().texto;
  // A timeout counts as a failure even when the exit code is 0.
  if (r->codigo != 0 || r->tempoEsgotado) return "código " + std::to_string(r->codigo) + ": " + r->saida;
  return r->saida;
}

TEST(CaixaMensagemLinux, MostraNoDisplayEVoltaQuandoAPessoaConfirma) {
  teste::Xvfb x;
  teste::SistemaFalso sistema;
  sistema.env["DISPLAY"] = x.display();
  ProcessosLinux processos;
  CaixaMensagemLinux caixa(sistema, processos);

  std::promise<void> fechada;
  auto fechou = fechada.get_future();
  ::testing::internal::CaptureStderr();
  // mostrar returns only when the box closes, so it runs on its own thread and the promise tells
  // the test that it came back.
  std::thread fio([&] {
    // The text carries markup-like signs, an ampersand and a literal backslash-n; this test only
    // checks that such a box can still be shown and confirmed.
    caixa.mostrar("RadiruZizo Access", "Texto com <b>sinais</b> & \\n barras\nsegunda linha");
    fechada.set_value();
  });

  // With --sync, xdotool waits until a visible window with that title exists, then prints one
  // window id per line.
  const std::string achadas = executarOuFalhar(
      processos, {"env", "DISPLAY=" + x.display(), "xdotool", "search", "--sync", "--onlyvisible", "--name",
                  "RadiruZizo Access"});
  std::istringstream linhas(achadas);
  std::string janela;
  std::getline(linhas, janela);
  // The first line must be a non-empty decimal window id; otherwise the whole xdotool output is
  // printed.
  ASSERT_FALSE(janela.empty() || janela.find_first_not_of("0123456789") != std::string::npos) << achadas;
  // The helper returns "" only when xdotool exits 0 within the limit and prints nothing.
  EXPECT_EQ(executarOuFalhar(processos, {"env", "DISPLAY=" + x.display(), "xdotool", "windowfocus", "--sync",
                                         janela, "key", "Return"}),
            "");

  // The result is taken before the server stops, because stopping it would end the dialog either
  // way.
  const bool voltou = fechou.wait_for(30s) == std::future_status::ready;
  // Without the server the dialog ends in any case, so the thread can be joined.
  x.parar();
  fio.join();
  const std::string erro = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(voltou) << "a caixa não fechou com Return";
  // An empty standard error shows that the box was confirmed rather than dismissed into the
  // fallback.
  EXPECT_EQ(erro, "") << "a caixa não foi confirmada e caiu no erro padrão";
}

}  // namespace
}  // namespace quorva
