#include "screen/ffmpeg_experimento.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "screen/ffmpeg_argumentos.h"
#include "screen/ivf.h"
#include "screen/quadro_i420.h"

namespace quorva {
namespace {

constexpr int kLado = 64;
constexpr int kQuadros = 3;

std::string semBrancosNoFim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

Erro experimentarCodificador(Processos& processos, const std::string& programa, int threads,
                             std::chrono::milliseconds limite) {
  PedidoFilho pedido;
  pedido.argv = {programa};
  for (auto& a : argumentosCodificador(kLado, kLado, kLado, kLado, threads)) pedido.argv.push_back(std::move(a));
  auto iniciado = processos.iniciar(pedido);
  if (!iniciado) return iniciado.erro();
  Filho& filho = **iniciado;
  std::jthread vigia([&filho, limite](std::stop_token parada) {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lk(mu);
    cv.wait_for(lk, parada, limite, [] { return false; });
    if (!parada.stop_requested()) filho.matar();
  });

  // Three frames fit in the pipe whatever the child does, so they go in before anything is read.
  std::vector<std::uint8_t> quadro(tamanhoI420(kLado, kLado));
  for (std::size_t i = 0; i < quadro.size(); ++i) quadro[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < kQuadros; ++i) {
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
  if (problema.empty() && quadros == 0) problema = "nenhum quadro VP8";
  if (!problema.empty()) filho.matar();
  const int codigo = filho.esperar();
  vigia.request_stop();
  if (problema.empty() && codigo == 0) return {};

  std::string texto = "o ffmpeg não codificou o teste (código " + std::to_string(codigo) + ")";
  if (!problema.empty()) texto += ": " + problema;
  if (const auto erro = semBrancosNoFim(filho.erroPadrao()); !erro.empty()) texto += ": " + erro;
  return falhou(texto);
}

}  // namespace quorva
