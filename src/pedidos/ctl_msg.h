// ctlMsg: one request of the panel on the control channel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/estrutura_json.h"

namespace quorva {

// How much structure a control text may carry; one beyond either limit is ignored, like a text that
// is not JSON, before a parser builds anything of it. A request is one flat object: its deepest
// member is a point of "pts" (three levels), its longest lists a stroke's 400 points (about 1,200
// values) and the paths of a clipboard request (one per file). Parsing takes some tens of bytes per
// value besides the text: a text within these limits costs at most about 2 MB more (1.7 MB measured
// for 16,384 members), where 8 MiB of nested brackets took 250 MB and one list of zeros 100 MB.
inline constexpr LimitesJson kLimitesTextoCtl{.profundidade = 16, .elementos = 16384};

struct ctlMsg {
  std::string T;
  std::uint32_t R = 0;
  std::string P;
  std::string Cur;
  std::string Nova;
  std::int64_t Off = 0;
  std::int64_t Size = 0;
  std::int64_t I = 0;
  std::int64_t PID = 0;
  std::string N;
  std::string A;
  std::string Modo;
  bool On = false;
  std::string From;
  std::vector<std::string> Paths;
  std::string Text;
  std::vector<std::array<double, 2>> Pts;
  std::string Dest;
  bool Pasta = false;
  bool FC = false;
  std::string Q;
};

// The request in a text message, or nothing when it is not a JSON object of that shape: a member
// of the wrong type, an "r" that is negative, fractional or above 2^32-1, more structure than
// kLimitesTextoCtl allows (judged before parsing). Absent and null members stay empty; unknown
// members are ignored.
std::optional<ctlMsg> lerCtlMsg(std::string_view texto);

}  // namespace quorva
