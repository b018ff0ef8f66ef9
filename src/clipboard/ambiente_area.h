// What the clipboard sync works with: the process's desktop task and memory, the path policy, the
// way to run the cliplist helper; and, per session, where its announcements go.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "clipboard/memoria_area.h"
#include "files/medida_pastas.h"
#include "files/politica.h"
#include "platform/processos.h"
#include "screen/tarefa_mesa.h"

namespace quorva {

// The clipboard sync's times; tests shorten them.
struct TemposArea {
  std::chrono::milliseconds periodoVigia{600};     // the watcher's look at the sequence number
  std::chrono::milliseconds silencioEscrita{1500};  // changes this soon after our own write are ours
  std::chrono::milliseconds janelaLista{20000};    // the same file list is announced once per window
  std::chrono::milliseconds esperaTexto{250};      // between attempts to write text
  std::chrono::milliseconds esperaArquivos{300};   // between attempts to write a file list
  std::chrono::milliseconds limiteComoUsuario{6000};  // the cliplist helper's whole run
};

// Shared by every session; each reference outlives the sessions.
struct AmbienteArea {
  TarefaMesa& mesa;
  MemoriaAreaTransf& memoria;
  // Judges copied paths; its Disco is the one the sync examines files with.
  PoliticaCaminhos& politica;
  // Runs the cliplist helper as the user of the graphical session.
  Processos& processos;
  // The agent's own executable, which the helper runs with the argument "cliplist".
  std::filesystem::path executavel;
  TemposArea tempos{};
  // The pause between write attempts.
  std::function<void(std::chrono::milliseconds)> esperar = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  // What measuring the folders of one copied list may cost.
  LimitesMedida medida{};

  Disco& disco() const { return politica.disco(); }
};

// One session as the clipboard sync sees it. The referenced flags outlive every call given them.
struct DestinoArea {
  // The panel accepts folders in file lists.
  const std::atomic<bool>& pastas;
  // Sends one message to the session's panel.
  std::function<void(const nlohmann::json&)> enviar;
};

}  // namespace quorva
