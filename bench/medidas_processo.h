// What the benchmark process itself holds, read from /proc and malloc: for figures of memory,
// descriptors and threads per connection or upload.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorva::bench {

inline std::size_t entradasEm(const char* pasta) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()));
}

inline std::size_t descritores() { return entradasEm("/proc/self/fd"); }
inline std::size_t threads() { return entradasEm("/proc/self/task"); }

inline std::size_t rss() {
  std::ifstream f("/proc/self/statm");
  std::size_t total = 0;
  std::size_t residente = 0;
  f >> total >> residente;
  return residente * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Heap in use, blocks served by mmap (such as 1 MiB buffers) included.
inline std::size_t heapEmUso() {
  const auto m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace quorva::bench
