#include "rtc/config_conexao.h"

#include <charconv>

namespace quorva {

Resultado<std::string> urlStunGst(std::string_view url) {
  const auto invalida = [&] { return Falha{"servidor STUN inválido: " + std::string(url)}; };
  std::string_view resto = url;
  if (resto.starts_with("stun://")) {
    resto.remove_prefix(7);
  } else if (resto.starts_with("stun:")) {
    resto.remove_prefix(5);
  } else {
    return invalida();
  }
  // The last colon does the split, so a bracketed IPv6 host keeps its colons: "stun:[::1]:3478"
  // gives host "[::1]" and port "3478".
  const auto doisPontos = resto.rfind(':');
  if (doisPontos == std::string_view::npos || doisPontos == 0) return invalida();
  const std::string_view host = resto.substr(0, doisPontos);
  const std::string_view porta = resto.substr(doisPontos + 1);
  if (host.find_first_of("/@?# ") != std::string_view::npos) return invalida();
  unsigned numero = 0;
  const auto [fim, ec] = std::from_chars(porta.data(), porta.data() + porta.size(), numero);
  if (ec != std::errc{} || fim != porta.data() + porta.size() || numero == 0 || numero > 65535) {
    return invalida();
  }
  return "stun://" + std::string(host) + ":" + std::to_string(numero);
}

}  // namespace quorva
