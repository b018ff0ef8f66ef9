/*
 * Checks an offer's fields against the input bounds before any of it is kept: the Sid's length and
 * printable ASCII, the Name's length, and the SDP's size plus its counts of media sections and
 * candidate lines.
 */
#include "signal/forma_oferta.h"

#include <algorithm>

#include "base/linhas.h"
#include "signal/limites_entrada.h"

namespace quorva {
namespace {

bool sdpNosLimites(std::string_view sdp) {
  // Size comes first, so an oversized SDP is never scanned line by line.
  if (sdp.size() > kTamanhoMaximoSdp) return false;
  std::size_t secoes = 0;
  std::size_t candidatos = 0;
  paraCadaLinha(sdp, [&](std::string_view linha) {
    if (linha.starts_with("m=")) ++secoes;
    if (linha.starts_with("a=candidate:")) ++candidatos;
  });
  return secoes <= kMaximoSecoesMidia && candidatos <= kMaximoCandidatos;
}

}  // namespace

bool sidAceitavel(std::string_view sid) {
  return sid.size() <= kTamanhoMaximoSid &&
         std::all_of(sid.begin(), sid.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool ofertaNosLimites(const Msg& oferta) {
  return sidAceitavel(oferta.Sid) && oferta.Name.size() <= kTamanhoMaximoNome && sdpNosLimites(oferta.SDP);
}

}  // namespace quorva
