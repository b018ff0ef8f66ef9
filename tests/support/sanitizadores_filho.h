// Children get a minimal environment; a test that starts the agent passes this run's sanitizer
// settings on by name, so the child is checked the same way as the test.
#pragma once

#include <string>
#include <vector>

namespace quorva::teste {

// NAME=VALUE for each sanitizer setting (ASAN_OPTIONS, TSAN_OPTIONS, ...) this process has.
std::vector<std::string> ambienteSanitizadores();

}  // namespace quorva::teste
