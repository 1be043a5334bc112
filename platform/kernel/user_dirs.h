#pragma once
// The reader's desktop folder, where the Windows directory's "Desktop" lands.
#include <string>
#include <string_view>

namespace win::detail {

// The value of XDG_DESKTOP_DIR in the text of a user-dirs.dirs file, read as the shell reads
// the assignment (quotes, backslashes, $HOME and ${HOME}); empty when the text sets none. A
// relative value is taken from the home folder.
std::string DesktopDirIn(std::string_view text, const std::string& home);

// XDG_DESKTOP_DIR from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs, else from the
// environment, else "$HOME/Desktop", as xdg-user-dir reports it. home is the host home folder.
std::string DesktopDir(const std::string& home);

}  // namespace win::detail
