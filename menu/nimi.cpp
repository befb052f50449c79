#include "menu/nimi.h"

#include <cstdio>
#include <cstring>

#include "app/state/common.h"
#include "board/boxes.h"
#include "game/clock.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"
#include "platform/services/system.h"

namespace qv {

void nimi(char* texti) {
  char naytto[22];
  int count;

  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(20, 20, "YOU HAVE ACHIEVED A LOW SCORE");
  outtextxy(20, 50, "PLEASE ENTER YOUR NAME:");
  outtextxy(20, 80, "_");
  count = 0;
  texti[0] = '\0';
  setfillstyle(SOLID_FILL, 0);
  text_entry_begin();
  try {
    for (;;) {
      clear_buffer();
      while (!kbhit()) {
      }
      ch = static_cast<char>(getch());
      int koodi = static_cast<unsigned char>(ch);
      // 0 starts an extended key, whose second code the next clear_buffer
      // drops; a newline would end the name early when it is read back.
      // D-name-no-lf: a line feed in a name could not be read back from the file.
      if (koodi == 0 || koodi == 10) continue;
      if (koodi == 13) break;
      if (koodi == 8) {
        bar(20, 80, 515, 108);
        if (count > 0) --count;
        texti[count] = '\0';
      } else {
        if (count == 20) continue;
        texti[count++] = ch;
        texti[count] = '\0';
        setcolor(0);
        line(20, 108, 515, 108);
        setcolor(63);
      }
      std::strcpy(naytto, texti);
      std::strcat(naytto, "_");
      outtextxy(20, 80, naytto);
    }
  } catch (const platform::QuitRequest&) {
    // Closing the window keeps the name typed so far, ended as Enter ends it.
    std::strcat(texti, "\n");
    text_entry_end();
    throw;
  }
  text_entry_end();
  std::strcat(texti, "\n");
}

void highscores() {
  const char otsikko[] = "MASTERS OF VORN";
  const int marg = 100;
  char luku[16];

  for (int t = 0; t < 2; ++t) {
    clearviewport();
    settextjustify(CENTER_TEXT, BOTTOM_TEXT);
    box(320, 40, otsikko);
    setcolor(5);
    outtextxy(320, 40, otsikko);
    setcolor(63);
    settextjustify(RIGHT_TEXT, TOP_TEXT);
    outtextxy(500, 65, "ROW");
    outtextxy(600, 65, "TIME");
    for (int k = 0; k < 10; ++k) {
      int y = marg + 30 * k;
      const HIGHTYPE& e = HIGH[t][k];
      settextjustify(RIGHT_TEXT, TOP_TEXT);
      std::snprintf(luku, sizeof luku, "%d.", k + 1);
      outtextxy(40, y, luku);
      std::snprintf(luku, sizeof luku, "%d", e.level);
      outtextxy(500, y, luku);
      std::snprintf(luku, sizeof luku, "%d", e.aika);
      outtextxy(600, y, luku);
      settextjustify(LEFT_TEXT, TOP_TEXT);
      outtextxy(50, y, e.nimi);
    }
    settextjustify(CENTER_TEXT, TOP_TEXT);
    outtextxy(320, 430, kuvaus[t]);
    wait();
  }
}

}  // namespace qv
