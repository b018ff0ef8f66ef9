// Error texts of system tools run as children.
#pragma once

#include <string>
#include <string_view>

namespace quorva {

// texto, then ": " and the tool's output without surrounding blanks, when it printed anything.
std::string comSaidaDaFerramenta(std::string texto, std::string_view saida);

}  // namespace quorva
