// A frame as a backend shows it: 0xRRGGBB pixels through the fixed colour
// binding and the DAC, with the mouse arrow composed on top.
#pragma once

#include <cstdint>

#include "platform/machine/backend.h"

namespace qv::platform {

// Colour of surface index k through the fixed binding and the DAC, 8 bits
// per channel (0xRRGGBB).
std::uint32_t shown_rgb(const std::uint8_t* dac, int index);

// The mouse arrow: kArrowW x kArrowH cells, ' ' transparent, '#' black, '.' white;
// hot spot at (0, 0).
constexpr int kArrowW = 12;
constexpr int kArrowH = 19;
extern const char* const kArrow[kArrowH];

// Render a frame into 0xRRGGBB pixels (640 x 480), pointer composed on top.
void render_rgb(const Frame& frame, std::uint32_t* out);

}  // namespace qv::platform
