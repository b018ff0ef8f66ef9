#include "signal/oferta.h"

#include <thread>
#include <tuple>

#include "base/data_hora.h"
#include "base/registro.h"

namespace quorva {
namespace {

constexpr std::int64_t kDesvioMaximoMs = 600000;

}  // namespace

void IntakeOfertas::operator()(std::string_view payload) const {
  auto aberta = open(chave, payload);
  if (!aberta) return;
  const Msg& m = *aberta;
  if (m.From != "v" || m.T != "offer") return;
  // The Sid is recorded even when a later check drops the message.
  if (sids->seenSid(m.Sid)) return;
  const std::int64_t desvio = agoraMs() - m.TS;
  if (desvio < -kDesvioMaximoMs || desvio > kDesvioMaximoMs) return;

  if (estado->confereSenha(id, m.Pw)) {
    handleOffer(chave, topico, m);
    return;
  }
  logar("senha incorreta");
  std::this_thread::sleep_for(atrasoRecusa);
  Msg recusa;
  recusa.T = "denied";
  recusa.From = "a";
  recusa.Sid = m.Sid;
  recusa.TS = agoraMs();
  // A refusal that cannot go out is not worth a word: the console times out the same way.
  if (auto selada = seal(chave, recusa)) std::ignore = publicar(*selada);
}

}  // namespace quorva
