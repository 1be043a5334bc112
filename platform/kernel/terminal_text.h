#pragma once
// Names and other text from outside (a file's name, an X server's reason) made safe to write to
// a terminal, so that no byte of theirs can move the cursor, set a title or ring the bell.
#include <string>
#include <string_view>

namespace win {

// The text with every control character escaped: NUL as \0, the other C0 controls, DEL, the C1
// controls (U+0080 to U+009F) and bytes that are not UTF-8 as \xNN, one for each byte. Every
// other character, a backslash too, stands as it is.
std::string TerminalText(std::string_view text);

}  // namespace win
