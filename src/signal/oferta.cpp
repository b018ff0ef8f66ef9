#include "signal/oferta.h"

#include <limits>
#include <tuple>

#include "base/data_hora.h"
#include "base/registro.h"
#include "core/senha.h"
#include "signal/forma_oferta.h"
#include "signal/limites_entrada.h"

namespace quorva {
namespace {

constexpr std::int64_t kDesvioMaximoMs = 600000;

}  // namespace

bool dentroDoPrazo(std::int64_t agoraMs, std::int64_t ts) {
  // The window's ends, saturated, instead of the difference, which overflows for far values of ts.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t desde = agoraMs < kMin + kDesvioMaximoMs ? kMin : agoraMs - kDesvioMaximoMs;
  const std::int64_t ate = agoraMs > kMax - kDesvioMaximoMs ? kMax : agoraMs + kDesvioMaximoMs;
  return ts >= desde && ts <= ate;
}

IntakeOfertas::IntakeOfertas(const ChaveComputador& chave, std::string id, std::string topico, EstadoAgente& estado,
                             SidsVistos& sids, SemaforoEmOrdem& vezesSenha, Publicar publicar, HandleOffer handleOffer,
                             std::chrono::milliseconds atrasoRecusa)
    : chave_(chave),
      id_(std::move(id)),
      topico_(std::move(topico)),
      estado_(estado),
      sids_(sids),
      vezesSenha_(vezesSenha),
      publicar_(std::move(publicar)),
      handleOffer_(std::move(handleOffer)),
      atrasoRecusa_(atrasoRecusa),
      recusas_(kMaximoRecusasPendentes) {}

void IntakeOfertas::operator()(std::string_view payload) {
  auto aberta = open(chave_, payload);
  if (!aberta) return;
  const Msg& m = *aberta;
  if (m.From != "v" || m.T != "offer") return;
  // Checked before the Sid is recorded: nothing oversized is kept.
  if (!ofertaNosLimites(m)) return;
  // The Sid is recorded even when a later check drops the message.
  if (sids_.seenSid(m.Sid) != RegistroSid::novo) return;
  if (!dentroDoPrazo(agoraMs(), m.TS)) return;

  if (senhaCerta(m.Pw)) {
    handleOffer_(chave_, topico_, m);
    return;
  }
  logar("senha incorreta");
  agendarRecusa(m.Sid);
}

bool IntakeOfertas::senhaCerta(const std::string& senha) {
  const auto emVigor = estado_.senhaEmVigor();
  // A password refused a moment ago costs no PBKDF2 turn, so repeating one cannot keep the right
  // technician's offer waiting for a turn.
  if (recusadas_.recusadaHaPouco(*emVigor, senha)) return false;
  bool certa = false;
  {
    const auto vez = vezesSenha_.esperarVez();
    // Copies of a flood queued behind its first offer: that one's verdict may be in by now.
    if (recusadas_.recusadaHaPouco(*emVigor, senha)) return false;
    certa = senhaConfere(id_, senha, *emVigor);
  }
  if (!certa) recusadas_.registrar(*emVigor, senha);
  return certa;
}

void IntakeOfertas::agendarRecusa(const std::string& sid) {
  // When the timer is full the refusal is dropped like any dropped message.
  recusas_.agendar(Temporizador::Relogio::now() + atrasoRecusa_, [this, sid] {
    Msg recusa;
    recusa.T = "denied";
    recusa.From = "a";
    recusa.Sid = sid;
    recusa.TS = agoraMs();
    // A failure to seal or publish is ignored.
    if (auto selada = seal(chave_, recusa)) std::ignore = publicar_(*selada);
  });
}

}  // namespace quorva
