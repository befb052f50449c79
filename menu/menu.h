// Main menu.
#pragma once

#include "app/common.h"

namespace qv {

// Texts of the two difficulties, indexed by `level`.
extern const char kuvaus[2][25];

int main_menu();

}  // namespace qv
