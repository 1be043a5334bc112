#pragma once
// A test program that links tests/support/run_unprivileged.cpp runs as nobody when started as
// root (and setpriv can drop the powers). False when it still runs as root.
bool RunsUnprivileged();

// The reason a case that needs an unprivileged user gives when it skips.
inline constexpr const char* kNeedsUnprivileged =
    "runs as root and cannot become an unprivileged user (setpriv)";
