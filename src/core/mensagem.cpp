/*
 * Builds the installer-log line for a message box, with any connection text cut out, and shows the
 * box only after that line is written.
 */
#include "core/mensagem.h"

#include "core/conexao.h"
#include "core/log_instalador.h"

namespace quorva {

std::string semSegredoNoLog(std::string_view texto) {
  const auto pos = texto.find(kPrefixoConexao);
  if (pos == std::string_view::npos) return std::string(texto);
  std::string s(texto.substr(0, pos));
  s += "[texto de conexão omitido do registro]";
  return s;
}

std::string linhaMensagem(std::string_view titulo, std::string_view texto) {
  std::string linha = "mensagem: ";
  linha += titulo;
  linha += " | ";
  for (char c : semSegredoNoLog(texto)) {
    // Line feeds become " / " so the message stays on one log line: "a\nb" gives "a / b".
    if (c == '\n') {
      linha += " / ";
    } else {
      linha += c;
    }
  }
  return linha;
}

void msgBox(Plataforma& plataforma, std::string_view titulo, std::string_view texto) {
  logInstalador(plataforma.sistema, linhaMensagem(titulo, texto));
  plataforma.caixa.mostrar(std::string(titulo), std::string(texto));
}

}  // namespace quorva
