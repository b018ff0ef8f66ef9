// Facts about local accounts from the user database.
#pragma once

#include <sys/types.h>

#include <string>

namespace quorva {

// The home folder of `uid`; empty when the account is unknown.
std::string casaDoUsuario(uid_t uid);

}  // namespace quorva
