#include "app/frame/frame.h"

#include <string>

#include "app/state/common.h"
#include "app/state/palette.h"
#include "hiiri/hiiri.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"
#include "platform/services/system.h"

namespace qv {

void init_all() {
  int gdriver, gmode, errorcode;

  ch = 0;
  load_highs();
  gdriver = VGA;
  gmode = VGAHI;
  if (registerbgidriver(linked_vga_driver) < 0) exit_program(1);
  if (registerbgifont(linked_triplex_font) < 0) exit_program(1);
  initgraph(&gdriver, &gmode, "");
  errorcode = graphresult();
  if (errorcode != grOk) {
    console_write("\n\rQerlo''s Quarvellon!\n\r");
    std::string line = std::string("Graphics error: ") + grapherrormsg(errorcode) + "\n\r";
    console_write(line.c_str());
    console_write("Press any key to halt:\n\r");
    console_getch();
    exit_program(1);
  }
  fill_palette();
  VGASetAllPalette(pal);
  asenna_hiiri();
  aseta_paikka(320, 400);
  aseta_ratio(6, 6);
}

// The tables are written before the window closes, so that a display that
// no longer answers cannot keep them from being saved.
void close_all() {
  save_highs();
  closegraph();
}

int program_main() {
  init_all();
  try {
    while (main_menu()) {
    }
  } catch (const platform::QuitRequest&) {
    // The window was closed or the process told to stop: leave as the menu does.
  }
  close_all();
  return 0;
}

}  // namespace qv
