// Main menu.
#pragma once

namespace qv {

extern const char kuvaus[2][25];
int main_menu();

}  // namespace qv
