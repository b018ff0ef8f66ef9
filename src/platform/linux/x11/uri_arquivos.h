// File lists as the X clipboard carries them: file:// URIs (percent-encoded as RFC 3986 says), the
// text/uri-list format (RFC 2483: one URI per line ended by CR LF, lines starting with '#' are
// comments) and the file managers' x-special/gnome-copied-files ("copy" or "cut" on the first line,
// then one URI per line).
//
// Only local files count: a URI with another scheme or naming another host is skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorva {

// "file://" and the absolute path, every byte but the unreserved ones and '/' percent-encoded.
std::string uriDeArquivo(std::string_view caminho);

// The absolute path a file URI names (file:///p, file://localhost/p or file:/p), decoded; nothing
// for another scheme or host, a relative or malformed one, or one that decodes to a NUL byte. A
// query or fragment is not part of the path.
std::optional<std::string> caminhoDeUri(std::string_view uri);

// text/uri-list of the paths.
std::string listaDeUris(const std::vector<std::string>& caminhos);

// x-special/gnome-copied-files of the paths, as a copy.
std::string listaGnome(const std::vector<std::string>& caminhos);

// The local paths of a text/uri-list (lines ended by CR LF or a bare LF), at most `maximo`.
std::vector<std::string> caminhosDaListaDeUris(std::string_view texto, std::size_t maximo);

// The local paths of an x-special/gnome-copied-files list, at most `maximo`; nothing when its first
// line is neither "copy" nor "cut".
std::optional<std::vector<std::string>> caminhosDaListaGnome(std::string_view texto, std::size_t maximo);

}  // namespace quorva
