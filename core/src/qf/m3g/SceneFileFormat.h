// Numbers of the scene-file format that its reader and its writer share: the
// user parameters that carry what the records have no field for, and the
// engine's bulk flag in a keyframe sequence's encoding byte.
#pragma once

#include <cstdint>

namespace qf {
namespace m3g {

constexpr uint32_t kParamName = 0;
constexpr uint32_t kParamLODBias = 600;
constexpr uint32_t kParamColor = 601;
constexpr uint32_t kParamExternalImage = 900;
constexpr uint32_t kParamTintLocked = 943717;

constexpr uint8_t kEncodingBulk = 0x80;

} // namespace m3g
} // namespace qf
