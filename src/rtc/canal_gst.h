// A data channel of webrtcbin, created by the remote peer.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "rtc/canal_dados.h"
#include "rtc/espera_promessa.h"
#include "base/executor_serial.h"
#include "rtc/gst_ptr.h"

namespace quorva {

class CanalGst final : public CanalDados, public std::enable_shared_from_this<CanalGst> {
 public:
  // Wraps a channel that webrtcbin announced (it is open by then); its events are run on `fila`.
  // Called from webrtcbin's on-data-channel, on webrtcbin's thread with its lock held: it must not
  // read webrtcbin's own properties.
  static std::shared_ptr<CanalGst> ligar(GstWebRTCDataChannel* canal, std::weak_ptr<ExecutorSerial> fila);
  ~CanalGst() override;

  Erro enviarTexto(std::string_view texto) override;
  Erro enviarBinario(std::span<const std::uint8_t> dados) override;
  std::uint64_t bufferedAmount() const override;
  bool estaAberto() const override;
  void fechar() override;
  void definirMarcaFila(std::uint64_t limite) override;

  using CanalDados::silenciar;

  // Queues the open event.
  void postarAbertura();
  // Waits until webrtcbin reports the channel closed on both sides, or the deadline.
  bool aguardarFechamento(std::chrono::steady_clock::time_point limite);

  // Lets go of webrtcbin: no further events, sends fail, the channel reference is dropped. Any
  // thread except GStreamer's; waits for a send in progress.
  void desligar();
  bool desligado() const;

 private:
  CanalGst(std::string rotulo, std::weak_ptr<ExecutorSerial> fila);

  friend struct SinaisCanal;

  const std::weak_ptr<ExecutorSerial> fila_;
  // Closed when webrtcbin reports the channel closed.
  const std::shared_ptr<Sincronia> fechamento_ = std::make_shared<Sincronia>();
  mutable std::mutex mu_;  // guards canal_ and sinais_; held during a send
  ObjetoG<GstWebRTCDataChannel> canal_;
  std::vector<gulong> sinais_;
};

}  // namespace quorva
