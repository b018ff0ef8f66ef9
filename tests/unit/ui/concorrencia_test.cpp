// Several threads at once on the conversation and the drawing state, as the control channel, the
// session-close task, the timer and the window threads do. Meant for the TSan build; the checks here
// are the invariants that must hold whatever the interleaving.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "ui/chat.h"
#include "ui/desenho.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

// Counts abrir calls atomically because the four threads may reach it at the same time.
struct JanelaChatContadora : JanelaChat {
  std::atomic<int> aberturas{0};
  void abrir() override { ++aberturas; }
  void acordar(bool) override {}
  void fechar() override {}
};

TEST(Concorrencia, ConversaAbreUmaJanelaSoEGuardaTudo) {
  JanelaChatContadora janela;
  std::atomic<int> enviados{0};
  Conversa c(janela, [&](const std::string&) { ++enviados; });
  std::vector<std::jthread> fios;
  for (int f = 0; f < 4; ++f) {
    // Even-numbered threads receive and odd-numbered ones send, each reading the history in
    // between.
    fios.emplace_back([&c, f] {
      for (int k = 0; k < 200; ++k) {
        if (f % 2 == 0) c.chatReceber("t" + std::to_string(k));
        else c.chatClienteEnvia("c" + std::to_string(k));
        c.chatHistorico();
      }
    });
  }
  // Clearing the vector joins every jthread before the checks.
  fios.clear();
  // All 4 × 200 messages are kept, the window is opened once, and 2 sending threads × 200 messages
  // reach the callback.
  EXPECT_EQ(c.chatHistorico().size(), 800u);
  EXPECT_EQ(janela.aberturas, 1);
  EXPECT_EQ(enviados, 400);
}

struct JanelaDesenhoMuda : JanelaDesenho {
  void abrir() override {}
  void repintar() override {}
  void fechar() override {}
};

TEST(Concorrencia, DesenhoNuncaPassaDosLimitesNemDeUmItem) {
  JanelaDesenhoMuda janela;
  std::mutex mu;
  // Pending items guarded by mu, shared by the writers' scheduling calls and the timer thread.
  std::multimap<Desenho::Relogio::time_point, std::function<void()>> itens;
  std::size_t maiorFila = 0;
  std::atomic<std::int64_t> agoraMs{0};
  const auto agora = [&] { return Desenho::Relogio::time_point{} + std::chrono::milliseconds(agoraMs.load()); };
  Desenho d(
      janela,
      [&](Desenho::Relogio::time_point quando, std::function<void()> f) {
        std::lock_guard lk(mu);
        itens.emplace(quando, std::move(f));
        // Largest pending count seen; the final check expects Desenho never to have more than one
        // item queued.
        maiorFila = std::max(maiorFila, itens.size());
        return true;
      },
      agora);
  // Two distinct addresses serve as session identities: threads 0 and 2 use the first, and thread
  // 1 uses the second.
  const int sessoes[2] = {0, 0};
  std::atomic<bool> parar{false};
  std::jthread temporizador([&] {
    while (!parar) {
      std::function<void()> f;
      {
        std::lock_guard lk(mu);
        if (!itens.empty() && itens.begin()->first <= agora()) {
          f = std::move(itens.begin()->second);
          itens.erase(itens.begin());
        }
      }
      // The item runs after mu is released, because it may call the scheduler, which locks mu
      // again.
      if (f) f();
      else std::this_thread::yield();
    }
  });
  std::vector<std::jthread> fios;
  for (int f = 0; f < 3; ++f) {
    fios.emplace_back([&, f] {
      const std::vector<PontoNormal> pts(50, PontoNormal{0.5, 0.5});
      for (int k = 0; k < 2000; ++k) {
        // (k × 7 + f) mod 300 spreads the writes over 300 ids, so new strokes keep arriving while
        // existing ones grow.
        d.desenhoRecebido(&sessoes[f % 2], "p", (k * 7 + f) % 300, pts);
        agoraMs += 500;  // time runs out now and then: the timer closes under the writers
        if (k % 97 == 0) d.drLimpar();
        if (k % 211 == 0) d.drSessaoSaiu(&sessoes[1], false);
        // Every stroke seen mid-run must already keep within the point cap.
        d.paraCadaTraco([](std::span<const PontoNormal> t) { EXPECT_LE(t.size(), maxPontosTraco); });
      }
    });
  }
  // Writers finish first; only then is the timer stopped and joined, before the final reads.
  fios.clear();
  parar = true;
  temporizador.join();
  std::size_t tracos = 0;
  d.paraCadaTraco([&](auto) { ++tracos; });
  EXPECT_LE(tracos, maxTracos);
  EXPECT_LE(maiorFila, 1u);
}

}  // namespace
}  // namespace quorva
