// Stand-in menu: a few frames, Escape leaves.
#include "menu/menu.h"

#include "app/common.h"
#include "app/frame.h"
#include "board/boxes.h"
#include "hiiri/hiiri.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace qv {

const char kuvaus[2][25] = {"4 HOLES - 8 COLORS", "6 HOLES - 12 COLORS"};

int main_menu() {
  rajat(0, 0, 638, 430);
  clearviewport();
  boxi(100, 100, 540, 380, 3, 1, 2);
  hiiri_esiin();
  clear_buffer();
  for (;;) {
    if (kbhit()) {
      ch = static_cast<char>(getch());
      if (ch == 27) return 0;
    }
    nappulat(vasen, oikea);
  }
}

}  // namespace qv
