// The contents of the CF_HDROP block the Windows clipboard backend puts there for a file list:
// the 20-byte DROPFILES header (list offset 20, drop point 0,0, non-client 0, wide characters 1),
// then each path in UTF-16LE with its terminating zero, then one more zero unit. Plain byte work,
// built and tested on every platform.
// Thread rules: a pure function, callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorva {

inline constexpr std::size_t kCabecalhoHdrop = 20;

// The block for the paths (UTF-8; a byte that is not UTF-8 becomes U+FFFD). Its size is 20 plus 2
// per UTF-16 unit of the list, terminators included.
std::vector<std::uint8_t> blocoHdrop(const std::vector<std::string>& caminhos);

}  // namespace quorva
