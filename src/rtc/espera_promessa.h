// Waiting for the promises of webrtcbin's actions without hanging: webrtcbin drops a queued
// action unanswered when it stops, so every wait also ends when its connection closes, and after a
// time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/resultado.h"
#include "rtc/gst_ptr.h"

namespace quorva {

// What a connection's waiters sleep on: one lock and condition for the connection, and its closing.
struct Sincronia {
  std::mutex mu;
  std::condition_variable cv;
  bool fechada = false;

  void fechar() {
    {
      std::lock_guard l(mu);
      fechada = true;
    }
    cv.notify_all();
  }
};

class EsperaPromessa {
 public:
  explicit EsperaPromessa(std::shared_ptr<Sincronia> s);
  EsperaPromessa(const EsperaPromessa&) = delete;
  EsperaPromessa& operator=(const EsperaPromessa&) = delete;

  // The promise to pass to the action signal.
  GstPromise* promessa() const { return p_.get(); }

  // Waits for the reply. A reply carrying an "error" becomes "prefixo: message"; a closed
  // connection, an interrupted promise or the time limit become failures too. The reply (which may
  // be null) stays valid as long as this object lives.
  Resultado<const GstStructure*> aguardar(std::string_view prefixo, std::chrono::milliseconds limite);

  struct Estado;

 private:
  std::shared_ptr<Estado> e_;
  PromessaG p_;
};

}  // namespace quorva
