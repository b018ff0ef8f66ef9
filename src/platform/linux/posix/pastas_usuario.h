// Where an account's own folders are: its home folder as given, cleaned, and its desktop folder as
// its XDG user-dirs file names it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorva {

// `casa` with "." and ".." folded and empty elements dropped; empty when it is not an absolute path
// or holds a NUL or control character.
std::string casaLimpa(std::string_view casa);

// The desktop folder named by the XDG_DESKTOP_DIR line of `userDirs` (the text of
// ~/.config/user-dirs.dirs, the last such line winning), with $HOME standing for `casa` (a
// casaLimpa result). Only a folder inside `casa` (or `casa` itself) is taken: the file belongs to
// the user, whose choice must not point a privileged writer elsewhere. Empty when there is none.
std::optional<std::string> pastaDesktopXdg(std::string_view userDirs, const std::string& casa);

// `pasta` (absolute, clean) joined with the element `nome`.
std::string juntarCaminho(const std::string& pasta, std::string_view nome);

}  // namespace quorva
