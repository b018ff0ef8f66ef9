// A clipboard that behaves like one: writes replace its content and move its sequence number, and
// the test scripts what the reading ways answer. The desktop task makes its AreaTransferencia
// objects on its own thread; they all share one EstadoAreaFalsa with the test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/area_transferencia.h"

namespace quorva::teste {

struct EstadoAreaFalsa {
  std::mutex mu;
  std::uint32_t seq = 1;
  std::string texto;
  Erro erroTexto;  // lerTexto fails with it
  // The plain file list (nothing: the clipboard holds none), or the failure to open it.
  std::optional<std::vector<std::string>> diretos;
  Erro erroDiretos;
  Resultado<std::vector<std::string>> dono = Falha{"sem lista de arquivos no objeto"};
  std::vector<std::string> formatosPresentes;
  // Failures of the next write attempts, in order.
  std::deque<Falha> falhasGravar;
  int gravacoes = 0;  // attempts, failed ones included
  int leiturasDiretas = 0;
  int leiturasDono = 0;
  int sequencias = 0;  // sequencia() calls
  std::condition_variable sequenciaLida;

  int lerSequencias() {
    std::lock_guard lk(mu);
    return sequencias;
  }
  bool esperarSequencias(int n, std::chrono::milliseconds limite) {
    std::unique_lock lk(mu);
    return sequenciaLida.wait_for(lk, limite, [&] { return sequencias >= n; });
  }

  // The user copies text, or files (as the plain list).
  void copiarTexto(std::string t) {
    std::lock_guard lk(mu);
    texto = std::move(t);
    diretos.reset();
    ++seq;
  }
  void copiarArquivos(std::vector<std::string> c) {
    std::lock_guard lk(mu);
    texto.clear();
    diretos = std::move(c);
    ++seq;
  }
  std::string textoAtual() {
    std::lock_guard lk(mu);
    return texto;
  }
  std::optional<std::vector<std::string>> arquivosAtuais() {
    std::lock_guard lk(mu);
    return diretos;
  }
};

class AreaTransferenciaFalsa final : public AreaTransferencia {
 public:
  explicit AreaTransferenciaFalsa(std::shared_ptr<EstadoAreaFalsa> e) : e_(std::move(e)) {}

  std::uint32_t sequencia() override {
    std::lock_guard lk(e_->mu);
    ++e_->sequencias;
    e_->sequenciaLida.notify_all();
    return e_->seq;
  }
  Resultado<std::string> lerTexto() override {
    std::lock_guard lk(e_->mu);
    if (e_->erroTexto) return *e_->erroTexto;
    return e_->texto.substr(0, kLeituraMaximaTexto);
  }
  Erro gravarTexto(std::string_view texto) override {
    return gravar([&] {
      e_->texto = texto;
      e_->diretos.reset();
    });
  }
  Erro gravarArquivos(const std::vector<std::string>& caminhos) override {
    return gravar([&] {
      e_->texto.clear();
      e_->diretos = caminhos;
    });
  }
  Resultado<std::optional<std::vector<std::string>>> arquivosDiretos() override {
    std::lock_guard lk(e_->mu);
    ++e_->leiturasDiretas;
    if (e_->erroDiretos) return *e_->erroDiretos;
    return e_->diretos;
  }
  Resultado<std::vector<std::string>> arquivosDoDono() override {
    std::lock_guard lk(e_->mu);
    ++e_->leiturasDono;
    return e_->dono;
  }
  std::vector<std::string> formatos() override {
    std::lock_guard lk(e_->mu);
    return e_->formatosPresentes;
  }

 private:
  Erro gravar(const std::function<void()>& mudar) {
    std::lock_guard lk(e_->mu);
    ++e_->gravacoes;
    if (!e_->falhasGravar.empty()) {
      Falha f = e_->falhasGravar.front();
      e_->falhasGravar.pop_front();
      return f;
    }
    mudar();
    ++e_->seq;
    return {};
  }

  std::shared_ptr<EstadoAreaFalsa> e_;
};

}  // namespace quorva::teste
