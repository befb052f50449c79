// Types and globals shared by the whole program.
#pragma once

namespace qv {

using boolean = short;
constexpr boolean FALSE = 0;
constexpr boolean TRUE = 1;

// The last key read.
extern char ch;

}  // namespace qv
