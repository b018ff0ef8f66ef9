/*
 * Test-encodes with a given program. It starts the program with the real encoder command line at
 * 64x64, writes three frames, closes the input and reads the IVF output. Success needs at least
 * one frame, a first frame that is a key frame, and exit code 0. A watchdog thread kills the child
 * once limite passes, so esperar returns even when the program hangs. A failure is reported with
 * the exit code, the problem found and the trimmed error output.
 */
#include "screen/ffmpeg_experimento.h"

#include <stop_token>
#include <thread>
#include <vector>

#include "base/tarefas.h"
#include "base/utf8.h"
#include "screen/ffmpeg_argumentos.h"
#include "screen/ivf.h"
#include "screen/quadro_i420.h"

namespace quorva {
namespace {

constexpr int kLado = 64;
constexpr int kQuadros = 3;

}  // namespace

Erro experimentarCodificador(Processos& processos, const std::string& programa, int threads,
                             std::chrono::milliseconds limite) {
  PedidoFilho pedido;
  pedido.argv = {programa};
  for (auto& a : argumentosCodificador(kLado, kLado, kLado, kLado, threads)) pedido.argv.push_back(std::move(a));
  auto iniciado = processos.iniciar(pedido);
  if (!iniciado) return iniciado.erro();
  Filho& filho = **iniciado;
  // The jthread requests stop and joins when it goes out of scope; it kills the child only when
  // dormirOuParar returns false.
  std::jthread vigia([&filho, limite](std::stop_token parada) {
    if (!dormirOuParar(parada, limite)) filho.matar();
  });

  // Three frames fit in the pipe whatever the child does, so they go in before anything is read.
  std::vector<std::uint8_t> quadro(tamanhoI420(kLado, kLado));
  // The bytes only need to fill an I420 frame of the right size; i * 7 is truncated to one byte.
  for (std::size_t i = 0; i < quadro.size(); ++i) quadro[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < kQuadros; ++i) {
    // escrever returns an error when it fails; writing stops there, and the reading below reports
    // what the child produced.
    if (filho.escrever(quadro)) break;
  }
  filho.fecharEntrada();

  LeitorIvf ivf([&filho](std::span<std::uint8_t> b) { return filho.ler(b); });
  std::string problema;
  int quadros = 0;
  if (auto e = ivf.lerCabecalho()) {
    problema = e->texto;
  } else {
    for (;;) {
      auto q = ivf.proximo();
      if (!q) {
        problema = q.falha().texto;
        break;
      }
      if (!*q) break;
      // Bit 0 of a VP8 frame's first byte is 0 on a key frame.
      if (quadros == 0 && ((*q)->empty() || ((**q)[0] & 1) != 0)) problema = "o primeiro quadro não é um quadro-chave";
      ++quadros;
    }
  }
  // A stream that ends cleanly without a single frame is still a failure.
  if (problema.empty() && quadros == 0) problema = "nenhum quadro VP8";
  // Killing the child on a problem keeps esperar from waiting on a child that produced bad output
  // but is still running.
  if (!problema.empty()) filho.matar();
  const int codigo = filho.esperar();
  vigia.request_stop();
  if (problema.empty() && codigo == 0) return {};

  std::string texto = "o ffmpeg não codificou o teste (código " + std::to_string(codigo) + ")";
  if (!problema.empty()) texto += ": " + problema;
  const std::string erroPadrao = filho.erroPadrao();
  if (const auto erro = aparar(erroPadrao); !erro.empty()) texto.append(": ").append(erro);
  return falhou(texto);
}

}  // namespace quorva
