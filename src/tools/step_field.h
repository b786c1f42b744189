// What the tool windows' Step fields say when they refuse a step: the waveform window and the correction
// workbench show the same box.
#pragma once

namespace avz {

inline constexpr const char* kInvalidStepText = "Invalid Data Step!";
inline constexpr const char* kInvalidStepCaption = "Error";

}  // namespace avz
