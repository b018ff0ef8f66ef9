#include "rtc/trilha_video.h"

#include <algorithm>

#include "rtc/saida_video.h"

namespace quorva {

void TrilhaVideo::enviarPacotes(std::span<const std::span<const std::uint8_t>> pacotes,
                                std::chrono::steady_clock::time_point captura) {
  std::vector<std::shared_ptr<SaidaVideo>> vivas;
  {
    std::lock_guard l(mu_);
    std::erase_if(saidas_, [](const std::weak_ptr<SaidaVideo>& s) { return s.expired(); });
    for (const auto& s : saidas_) {
      if (auto v = s.lock()) vivas.push_back(std::move(v));
    }
  }
  for (const auto& s : vivas) s->enviar(pacotes, captura);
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
