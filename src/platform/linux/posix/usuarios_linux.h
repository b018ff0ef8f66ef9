// Facts about local accounts from the user database.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/resultado.h"

namespace quorva {

// What a child run as another account needs of it.
struct ContaUsuario {
  std::string nome;
  uid_t uid = 0;
  gid_t gid = 0;  // primary group
  std::string casa;
};

// The account `uid` from the user database; the error says why it is not there.
Resultado<ContaUsuario> contaDoUsuario(uid_t uid);

// The home folder of `uid`; empty when the account is unknown.
std::string casaDoUsuario(uid_t uid);

}  // namespace quorva
