#pragma once
// What screen readers are told: a dialog is a dialog (a plain widget would be a filler) and
// the framework's frame windows are frames; icons carry their names (set where they are made).
namespace win::detail {

// Once the application exists.
void InstallAccessibility();

}  // namespace win::detail
