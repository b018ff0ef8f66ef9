/*
 * Replay memory of signalling ids. A set answers membership, and a deque of time and pointer into
 * that set keeps insertion order, so expired ids come off the front. seenSid sweeps, looks up and
 * inserts under muSids_, and writes the full-memory notice only after releasing the lock.
 */
#include "signal/sids.h"

#include "base/formato.h"
#include "base/registro.h"
#include "signal/parametros_mqtt.h"

namespace quorva {

std::ostream& operator<<(std::ostream& os, RegistroSid r) {
  switch (r) {
    case RegistroSid::novo: return os << "novo";
    case RegistroSid::visto: return os << "visto";
    case RegistroSid::semEspaco: return os << "semEspaco";
  }
  return os << "?";
}

SidsVistos::SidsVistos(Relogio relogio, std::size_t capacidade)
    : relogio_(std::move(relogio)), capacidade_(capacidade) {}

RegistroSid SidsVistos::seenSid(const std::string& sid) {
  bool avisar = false;
  {
    std::lock_guard lk(muSids_);
    const Instante agora = relogio_();
    // Strictly greater: an id exactly kValidadeSid old still counts as seen.
    while (!ordem_.empty() && agora - ordem_.front().first > kValidadeSid) {
      sidsVistos_.erase(*ordem_.front().second);
      ordem_.pop_front();
    }
    if (sidsVistos_.contains(sid)) return RegistroSid::visto;
    if (sidsVistos_.size() >= capacidade_) {
      avisar = !cheiaAvisada_;
      cheiaAvisada_ = true;
    } else {
      // The notice rearms only at half capacity or below: with capacidade 100, an insertion made
      // while 50 ids are held clears the flag.
      if (sidsVistos_.size() <= capacidade_ / 2) cheiaAvisada_ = false;
      ordem_.emplace_back(agora, &*sidsVistos_.insert(sid).first);
      return RegistroSid::novo;
    }
  }
  if (avisar)
    logLinha(formatar("ofertas descartadas: memória de sids cheia (%d sids nos últimos 10 minutos)", capacidade_));
  return RegistroSid::semEspaco;
}

std::size_t SidsVistos::lembrados() const {
  std::lock_guard lk(muSids_);
  return sidsVistos_.size();
}

}  // namespace quorva
