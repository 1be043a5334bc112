#pragma once
// The program's look, set once the application exists: the dialog font for every widget
// (message boxes and the file dialog too), push buttons without icons, and a focus rectangle
// that is unlike the default button's frame.
namespace win::detail {

void ApplyLook();

}  // namespace win::detail
