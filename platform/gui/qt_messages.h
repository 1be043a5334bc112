#pragma once
// What a program without a desktop does with Qt's own notices on standard error.

namespace win {

// Keeps Qt's notice that XDG_RUNTIME_DIR is unset, which a program on the offscreen platform
// meets in every session without a desktop and which says nothing of its work, off standard
// error; every other message of Qt goes on to the handler installed before. Call it before the
// application starts.
void FilterKnownQtNoise();

}  // namespace win
