#include "signal/sids.h"

#include "signal/parametros_mqtt.h"

namespace quorva {

SidsVistos::SidsVistos(Relogio relogio) : relogio_(std::move(relogio)) {}

bool SidsVistos::seenSid(const std::string& sid) {
  std::lock_guard lk(muSids_);
  const Instante agora = relogio_();
  while (!ordem_.empty() && agora - ordem_.front().first > kValidadeSid) {
    sidsVistos_.erase(ordem_.front().second);
    ordem_.pop_front();
  }
  if (sidsVistos_.contains(sid)) return true;
  sidsVistos_.insert(sid);
  ordem_.emplace_back(agora, sid);
  return false;
}

}  // namespace quorva
