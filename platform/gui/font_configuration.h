#pragma once
// The font configuration of the shipped program, whose fontconfig is linked in: the system's own
// configuration where it has one, its font folders where it has no configuration, Arial served by
// the dialog font that the program carries, and a cache in the reader's cache folder. So neither
// a missing nor a broken configuration (FONTCONFIG_FILE) is reported, and a system's fonts still
// draw the scripts that the carried font lacks.

namespace win {

// Makes that configuration fontconfig's current one; call it before the application object.
void UseOwnFontConfiguration();

}  // namespace win
