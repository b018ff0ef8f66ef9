// One message of the chat conversation, the normalisation every message goes through, and the text
// forms the window works with.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quorva {

inline constexpr std::string_view quemTecnico = "Analista de suporte";
inline constexpr std::string_view quemCliente = "Cliente";

// Longest message kept, in code points.
inline constexpr std::size_t maxCaracteresMensagem = 1000;

struct chatMsg {
  std::string Quem;   // sender label above the bubble
  std::string Texto;  // normalised by chatLimpar, never empty
  std::string Hora;   // "HH:MM", local time of arrival or sending
  bool Cliente = false;  // written by the user (right-hand bubble)
  bool operator==(const chatMsg&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const chatMsg& m) {
  return os << "chatMsg{" << m.Quem << ", \"" << m.Texto << "\", " << m.Hora << (m.Cliente ? ", cliente}" : "}");
}

// CR LF and lone CR become LF, white space is trimmed at both ends, and the first 1000 code points
// are kept. Bytes that are not UTF-8 become U+FFFD each, so the result is always valid UTF-8 (the
// JSON writer and the text painters need that); other control characters are kept as they are.
// An empty result means there is no message.
std::string chatLimpar(std::string_view texto);

// "HH:MM" on the 24-hour clock, in local time.
std::string chatHora(std::chrono::system_clock::time_point quando);

// UTF-16 as the window indexes it: code points outside the BMP become surrogate pairs, invalid bytes
// U+FFFD.
std::u16string paraUtf16(std::string_view utf8);

// Back to UTF-8; a lone surrogate (a cut through a pair) becomes U+FFFD.
std::string deUtf16(std::u16string_view utf16);
// The same into `saida`, replaced, so that a caller measuring many stretches reuses one buffer.
void deUtf16(std::u16string_view utf16, std::string& saida);

}  // namespace quorva
