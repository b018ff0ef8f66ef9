// What a file request of a session works with, and the replies every file request shares.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/resultado.h"
#include "files/politica.h"
#include "files/transferencias.h"
#include "rtc/canal_dados.h"

namespace quorva {

struct ContextoArquivos {
  CanalDados& canal;            // the session's control channel
  Transferencias& xfers;        // the session's transfer table
  PoliticaCaminhos& politica;   // the policy in force
  std::stop_token fim;          // the session has ended
};

// One JSON reply as a text (keys sorted, invalid UTF-8 replaced), in pieces above 64 KiB as
// CanalDados::enviarTexto sends it; failures ignored.
void responder(CanalDados& canal, const nlohmann::json& v);

// {"t":"er","r":r,"e":texto}.
void responderErro(CanalDados& canal, std::uint32_t r, std::string_view texto);

// The refusal reply: logs "política: bloqueou %s de %q: %v" (operation word, path as sent, the
// whole refusal) and answers er with mensagemPainel of the refusal.
void bloqueado(const ContextoArquivos& c, std::string_view operacao, const Falha& recusa, std::uint32_t r,
               std::string_view caminho);

}  // namespace quorva
