// The shared transfer area: what lies inside it, and its cleaning.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "platform/disco.h"

namespace quorva {

inline constexpr std::chrono::hours kIdadePacoteSaida{24};
inline constexpr std::chrono::hours kIdadePassagem{48};
inline constexpr std::chrono::hours kPeriodoLimpeza{6};

// The outgoing folder "saida" inside the area.
std::string pastaSaida(Disco& disco);

// The outgoing folder opened, it and the area created when missing ("saida" never through a link,
// and usable by the agent's account only: packages of private folders wait there).
Resultado<std::unique_ptr<PastaAberta>> abrirPastaSaida(Disco& disco);

// Whether a file name ends in ".zip", letter case ignored.
bool terminaEmZip(std::string_view nome);

// Whether caminho lies strictly inside the area (the area itself does not).
bool dentroDaPassagem(Disco& disco, std::string_view caminho);

// Deletes the ".zip" files directly in pasta older than idade.
void limparPacotesAntigos(Disco& disco, const std::string& pasta, std::chrono::seconds idade,
                          std::chrono::system_clock::time_point agora);
// The same inside an opened folder.
void limparPacotesAntigos(PastaAberta& pasta, std::chrono::seconds idade, std::chrono::system_clock::time_point agora);

// Deletes what lies in the area unchanged for 48 h (outgoing packages after 24 h); the count.
int limparPassagem(Disco& disco, std::chrono::system_clock::time_point agora);

// The newest modification time under caminho, its own included (seconds since 1970).
std::int64_t ultimaAlteracao(Disco& disco, const std::string& caminho);

// The area cleaner: limparPassagem at once and then every 6 h, until parar.
void vigiaLimpezaPassagem(Disco& disco, std::stop_token parar);

}  // namespace quorva
