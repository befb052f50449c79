// Seed points of the title fills: one inside each letter of "QUARVELLON"
// drawn in the bold outline font at size 5, centred at x 320 with its top at
// y 10. All lie on the row y = 42.
#pragma once

namespace qv {

inline constexpr int kTitleSeedY = 42;
inline constexpr int kTitleSeeds[10] = {80, 139, 194, 245, 296, 344, 389, 431, 469, 527};

}  // namespace qv
