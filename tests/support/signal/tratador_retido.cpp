/*
 * Each handler call records its payload, wakes waiters and then blocks on the same condition
 * variable until liberado_ is true. The esperar methods wait on that variable until the record
 * reaches a count or contains a payload. liberar sets the flag and wakes every held call, while
 * reter clears it for calls that check it afterwards.
 */
#include "support/signal/tratador_retido.h"

#include <algorithm>

namespace quorva::teste {

TratadorRetido::TratadorRetido(bool reter) : liberado_(!reter) {}

TratadorMensagem TratadorRetido::tratador() {
  // Captures this, so the TratadorRetido must outlive every use of the returned handler.
  return [this](const std::string& payload) {
    std::unique_lock lk(mu_);
    recebidos_.push_back(payload);
    // Notifies before blocking, so waiters on esperarChamadas or esperarPayload see this payload
    // even while the call stays held.
    mudou_.notify_all();
    // Waiting releases mu_, letting other calls, the waits and liberar proceed. A held call that
    // has not woken yet when reter follows liberar sees false again and stays held.
    mudou_.wait(lk, [this] { return liberado_; });
  };
}

bool TratadorRetido::esperarChamadas(std::size_t n, std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  return mudou_.wait_for(lk, limite, [&] { return recebidos_.size() >= n; });
}

bool TratadorRetido::esperarPayload(const std::string& payload, std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  return mudou_.wait_for(lk, limite,
                         [&] { return std::find(recebidos_.begin(), recebidos_.end(), payload) != recebidos_.end(); });
}

void TratadorRetido::liberar() {
  {
    std::lock_guard lk(mu_);
    liberado_ = true;
  }
  mudou_.notify_all();
}

void TratadorRetido::reter() {
  std::lock_guard lk(mu_);
  liberado_ = false;
}

std::vector<std::string> TratadorRetido::recebidos() {
  std::lock_guard lk(mu_);
  return recebidos_;
}

}  // namespace quorva::teste
