#pragma once
// The end of the program when its display goes away. Qt's X11 platform reports a broken
// connection with a warning and then calls exit(1), whose static destructors would tear down
// windows over a Qt already taken apart (a segmentation fault) while the worker still runs. The
// watch takes that warning and ends the process at once instead: no later call reaches the
// interface thread, one line on stderr says why, and the status is kDisplayLostStatus.
// Whatever the worker was writing is left uncommitted: its crash-safe writes put no half file
// under a target's name, and a later run sweeps a named temporary file.
#include <string>

namespace win::detail {

// Neither 0 nor 1, the program's own ends; not 2, which shells use for misuse; below 128, so
// it is never read as a death by a signal.
inline constexpr int kDisplayLostStatus = 3;

// While it lives, Qt's report of a broken display connection ends the process; every other
// message goes on to the handler that was there before.
class DisplayLossWatch {
  public:
    explicit DisplayLossWatch(std::string programName);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace win::detail
