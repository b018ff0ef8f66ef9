#include "rtc/trilha_video.h"

#include <algorithm>

#include "rtc/gst_ptr.h"
#include "rtc/saida_video.h"

namespace quorva {

void TrilhaVideo::enviarQuadro(std::span<const std::uint8_t> vp8, std::chrono::steady_clock::time_point captura) {
  std::vector<std::shared_ptr<SaidaVideo>> vivas;
  {
    std::lock_guard l(mu_);
    std::erase_if(saidas_, [](const std::weak_ptr<SaidaVideo>& s) { return s.expired(); });
    for (const auto& s : saidas_) {
      if (auto v = s.lock()) vivas.push_back(std::move(v));
    }
  }
  if (vivas.empty() || vp8.empty()) return;
  // One copy of the frame; every connection pushes a light copy that shares this memory.
  const BufferG quadro(gst_buffer_new_memdup(vp8.data(), vp8.size()));
  // VP8 frame tag: bit 0 of the first byte is 0 on a key frame.
  const bool chave = (vp8[0] & 0x01) == 0;
  for (const auto& s : vivas) s->enviar(quadro.get(), chave, captura);
}

std::size_t TrilhaVideo::conexoes() const {
  std::lock_guard l(mu_);
  return static_cast<std::size_t>(
      std::count_if(saidas_.begin(), saidas_.end(), [](const std::weak_ptr<SaidaVideo>& s) { return !s.expired(); }));
}

void TrilhaVideo::incluir(const std::shared_ptr<SaidaVideo>& saida) {
  std::lock_guard l(mu_);
  std::erase_if(saidas_, [](const std::weak_ptr<SaidaVideo>& s) { return s.expired(); });
  saidas_.push_back(saida);
}

}  // namespace quorva
