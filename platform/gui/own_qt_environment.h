#pragma once
// The environment of the shipped program, whose Qt and plugins are linked in: nothing of another
// Qt on the system reaches it.

namespace win {

// Clears the variables that would make Qt load plugins of another Qt (plugin folders, a
// desktop's platform theme, a style), chooses the compose input context, the one inside, and the
// X platform unless the offscreen one is asked for. Call it before the application object.
void UseOwnQtEnvironment();

}  // namespace win
