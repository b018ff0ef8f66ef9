// The process-wide values every role shares, created before the command line is looked at.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "base/vagas_mensagens.h"
#include "platform/plataforma.h"
#include "screen/entrada_evento.h"
#include "screen/entrada_tarefa.h"
#include "screen/estado_tela.h"
#include "screen/tarefa_mesa.h"

namespace quorva {

inline constexpr std::int32_t kFpsVideoInicial = 15;

// Built once by the main flow and passed to the role it runs; lives until the process ends.
// Destroying it stops the input task and the desktop task (after the work in hand).
struct ValoresIniciais {
  explicit ValoresIniciais(Plataforma& plataforma);
  ValoresIniciais(const ValoresIniciais&) = delete;
  ValoresIniciais& operator=(const ValoresIniciais&) = delete;

  // The desktop task, running from the start.
  TarefaMesa tarefaMesa;
  // Incoming broker messages handled at once.
  VagasMensagens vagasMensagens{kVagasMensagens};
  // The data folder (path only; the status writer creates it).
  const std::filesystem::path pastaDados;
  // Video frame rate, read and set lock-free by the encoder and rate control.
  std::atomic<std::int32_t> fpsVideo{kFpsVideoInicial};
  // Capture settings, figures and the streamed rectangle, shared by capture, input and statistics.
  EstadoTela tela;
  // Input events of every session for the input task, which is running from the start.
  FilaEntrada filaEntrada{kCapacidadeFilaEntrada};
  TarefaEntrada tarefaEntrada;  // after what it uses
};

}  // namespace quorva
