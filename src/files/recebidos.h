// The screen channel's older upload route: "fb" names a file for the received-files folder, binary
// messages append to it, "fe" ends it. It sends no reply of any kind.
//
// Threads: the screen channel's messages arrive one at a time; fechar may come from the session's
// teardown on another task.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "files/politica.h"

namespace quorva {

class RecebimentoTela {
 public:
  explicit RecebimentoTela(PoliticaCaminhos& politica);
  ~RecebimentoTela();
  RecebimentoTela(const RecebimentoTela&) = delete;
  RecebimentoTela& operator=(const RecebimentoTela&) = delete;

  // {"t":"fb","name":N}: drops a file still open, opens pastaRecebidos/<last element of N>. The data
  // goes to a side file that replaces the target only at fim; there is no resume on this route.
  void inicio(const std::string& nome);
  // A binary message: appended to the open file, dropped without one.
  void dados(std::span<const std::uint8_t> bytes);
  // {"t":"fe"}: the file is complete.
  void fim();
  // The session ended: a file still open is dropped (its side file removed).
  void fechar();

 private:
  struct Aberto;
  PoliticaCaminhos& politica_;
  std::mutex mu_;
  std::unique_ptr<Aberto> aberto_;  // mu_
};

}  // namespace quorva
