// The agent's side of a test connection: a ConexaoPar whose callbacks record everything, with
// waits on what was recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "rtc/conexao_par.h"

namespace quorva::teste {

using namespace std::chrono_literals;

// Every callback goes through anotar, which changes the fields under mu and then wakes cv. The
// aguardar helpers can therefore wait on any recorded field with a predicate that runs under the
// same lock.
struct LadoAgente {
  using Mensagem = std::variant<std::string, std::vector<std::uint8_t>>;

  std::shared_ptr<ConexaoPar> pc;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<EstadoConexao> estados;
  std::vector<std::string> eventos;  // "canal c", "aberto c", "fechado c", in delivery order
  std::map<std::string, std::shared_ptr<CanalDados>> canais;
  std::map<std::string, std::vector<Mensagem>> mensagens;
  // Each thread id any callback ran on, so a test can check which threads delivered them.
  std::set<std::thread::id> threads;
  // Counts callbacks currently inside anotar; sobreposicao latches true once a second one enters
  // before the first has left.
  std::atomic<int> dentro{0};
  std::atomic<bool> sobreposicao{false};
  bool eco = false;  // send every message back on its channel

  explicit LadoAgente(const ConfigConexao& config = {}) {
    auto criada = ConexaoPar::criar(config);
    if (!criada) throw std::runtime_error(criada.falha().texto);
    pc = *criada;
    pc->aoMudarEstado([this](EstadoConexao e) { anotar([&] { estados.push_back(e); }); });
    pc->aoCanal([this](const std::shared_ptr<CanalDados>& c) { aoCanal(c); });
  }

  ~LadoAgente() {
    if (pc) pc->fechar();
  }

  template <class F>
  void anotar(F f) {
    // Callbacks of one connection must never overlap.
    if (dentro.fetch_add(1) != 0) sobreposicao = true;
    {
      std::lock_guard l(mu);
      threads.insert(std::this_thread::get_id());
      f();
    }
    dentro.fetch_sub(1);
    // Waiters are woken only after the change is complete and the lock has been released.
    cv.notify_all();
  }

  void aoCanal(const std::shared_ptr<CanalDados>& c) {
    const std::string r = c->rotulo();
    anotar([&] {
      canais[r] = c;
      eventos.push_back("canal " + r);
    });
    CanalDados* bruto = c.get();  // the channel owns these handlers; no reference cycle
    c->aoAbrir([this, r] { anotar([&] { eventos.push_back("aberto " + r); }); });
    c->aoFechar([this, r] { anotar([&] { eventos.push_back("fechado " + r); }); });
    c->aoTexto([this, r, bruto](std::string_view t) {
      anotar([&] { mensagens[r].emplace_back(std::string(t)); });
      // The echo is sent outside anotar, so sending never happens while mu is held.
      if (eco) {
        EXPECT_EQ(bruto->enviarTexto(t), Erro{});
      }
    });
    c->aoBinario([this, r, bruto](std::span<const std::uint8_t> b) {
      anotar([&] { mensagens[r].emplace_back(std::vector<std::uint8_t>(b.begin(), b.end())); });
      if (eco) {
        EXPECT_EQ(bruto->enviarBinario(b), Erro{});
      }
    });
  }

  template <class P>
  bool aguardar(P pronto, std::chrono::milliseconds limite = 10s) {
    std::unique_lock l(mu);
    // Returns the predicate's final result, so false means it still did not hold when the limit
    // ran out.
    return cv.wait_for(l, limite, pronto);
  }

  // Reads eventos without locking; it is meant to be called with mu held, as aguardarEvento's
  // predicate is.
  bool temEvento(const std::string& e) const { return std::find(eventos.begin(), eventos.end(), e) != eventos.end(); }
  bool aguardarEvento(const std::string& e, std::chrono::milliseconds limite = 10s) {
    return aguardar([&] { return temEvento(e); }, limite);
  }
  bool aguardarEstado(EstadoConexao e, std::chrono::milliseconds limite = 10s) {
    return aguardar([&] { return std::find(estados.begin(), estados.end(), e) != estados.end(); }, limite);
  }
  std::shared_ptr<CanalDados> canal(const std::string& r) {
    std::lock_guard l(mu);
    // at throws std::out_of_range when no channel with that label has been announced yet.
    return canais.at(r);
  }
};

}  // namespace quorva::teste
