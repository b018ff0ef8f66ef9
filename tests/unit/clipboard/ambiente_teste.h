// The clipboard sync over a fake clipboard on a real desktop task, the Linux disk with the transfer
// area in a temporary folder, the policy read from it, a clock and pauses the test controls, and a
// destination that records what a session would have been sent.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "clipboard/ambiente_area.h"
#include "platform/linux/posix/disco_linux.h"
#include "support/arquivos.h"
#include "support/area_transferencia_falsa.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva::teste {

using namespace std::chrono_literals;

struct AmbienteTesteArea {
  AmbienteTesteArea() {
    std::filesystem::create_directories(pasta / "programa");
    std::filesystem::create_directories(pasta / "RadiruZizoAccess-Area");
    std::filesystem::create_directories(pasta / "fora");
    sistema.env["ProgramData"] = pasta.caminho().string();
    politica.recarregarPolitica();
    mesa.fabricaArea = [e = estado] { return std::make_unique<AreaTransferenciaFalsa>(e); };
  }

  // The transfer area and a path inside it or beside it, as final paths report them.
  std::filesystem::path area() const { return std::filesystem::weakly_canonical(pasta / "RadiruZizoAccess-Area"); }
  std::filesystem::path fora(const std::filesystem::path& p = {}) const {
    return std::filesystem::weakly_canonical(pasta / "fora" / p);
  }

  void avancar(std::chrono::milliseconds d) {
    agoraNs += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  }

  std::vector<nlohmann::json> enviadas() {
    std::lock_guard lk(mu);
    return mensagens;
  }
  bool esperarEnviadas(std::size_t n, std::chrono::milliseconds limite = 10s) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, limite, [&] { return mensagens.size() >= n; });
  }

  PastaTemporaria pasta;
  SistemaFalso sistema;
  DiscoLinux disco{sistema, OrigemDisco{{}, ::geteuid(), "/home/ana"}};
  PoliticaCaminhos politica{disco, sistema, pasta / "programa", disco.protegidosDoSistema()};
  std::shared_ptr<EstadoAreaFalsa> estado = std::make_shared<EstadoAreaFalsa>();
  MesaFalsa mesa;
  TarefaMesa tarefa{mesa};
  std::atomic<std::int64_t> agoraNs{1'800'000'000'000'000'000};
  MemoriaAreaTransf memoria{[this] { return agoraNs.load(); }};
  ProcessosFalsos processos;
  std::vector<std::chrono::milliseconds> pausas;  // only the thread under test pauses
  AmbienteArea a{tarefa, memoria, politica, processos, "/opt/RadiruZizoAccess/quorva-agent", TemposArea{},
                 [this](std::chrono::milliseconds d) { pausas.push_back(d); }};

  std::atomic<bool> pastas{false};
  std::atomic<bool> pediu{true};
  std::mutex mu;
  std::condition_variable cv;
  std::vector<nlohmann::json> mensagens;
  DestinoArea destino{pastas, pediu, [this](const nlohmann::json& v) {
                        std::lock_guard lk(mu);
                        mensagens.push_back(v);
                        cv.notify_all();
                      }};
};

}  // namespace quorva::teste
