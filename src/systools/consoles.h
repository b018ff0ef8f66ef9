// What a run request opens: an administrator console, or else a system tool.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ferramentas_sistema.h"

namespace quorva {

struct EntradaConsole {
  ConsoleAdmin console;
  std::string_view titulo;  // the console window's title
};

// "cmd", "powershell"; nothing for any other name.
std::optional<EntradaConsole> consoleDoPedido(std::string_view a);

// The tool table: "devmgmt", "taskmgr", "services" name a tool; "winr" is listed and opens
// nothing, like a name found in neither table.
std::optional<FerramentaSistema> ferramentaDoPedido(std::string_view a);

}  // namespace quorva
