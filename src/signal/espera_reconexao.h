// The waits of a broker link between reconnection attempts after a lost connection.
#pragma once

#include <chrono>
#include <functional>

namespace quorva {

// The base doubles from 1 s to the 60-s cap (1, 2, 4, ... 32, 60, 60, ...); each wait is drawn
// uniformly within 20% of its base and never above the cap, so agents that lost the same broker at
// the same moment do not come back in step, while each wait stays near the schedule and no attempt
// follows a loss at once. Not thread-safe: one per broker task.
class EsperaReconexao {
 public:
  // A number in [0, 1) per call.
  using Sorteio = std::function<double()>;

  // Without a source, a generator seeded from std::random_device.
  explicit EsperaReconexao(Sorteio sorteio = {});

  // The wait before the next attempt; the base then doubles up to the cap.
  std::chrono::milliseconds proxima();
  // After a successful connection: the next loss starts again at 1 s.
  void reiniciar();

 private:
  Sorteio sorteio_;
  std::chrono::milliseconds base_;
};

}  // namespace quorva
