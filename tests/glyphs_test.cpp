// Every letter name entry takes has a picture in both fonts that draw names:
// the triplex font of the name line and the tables, and the 8 x 8 font.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "menu/nimi.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/keys.h"
#include "platform/services/graphics.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;

// The letters of code page 437 beyond A-Z and a-z, as the README lists them.
const char kLetters[] =
    "ÄÅÆÇÉÑÖÜßàáâäåæçèéêëìíîïñòóôöùúûüÿƒªºⁿµαΓπΣστΦΘΩδφε";

std::vector<int> accepted() {
  std::vector<int> codes = platform::utf8_to_cp437(kLetters);
  for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  for (int c = 'a'; c <= 'z'; ++c) codes.push_back(c);
  return codes;
}

int ink(const test::Rect& r) {
  int n = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) n += getpixel(x, y) != 0;
  return n;
}

TEST(Glyphs, EveryLetterNameEntryTakesIsDrawnInBothFonts) {
  test::Screen screen;
  setcolor(15);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  struct Font {
    int font, size;
  };
  for (Font f : {Font{TRIPLEX_FONT, 3}, Font{TRIPLEX_FONT, 1}, Font{DEFAULT_FONT, 1}}) {
    settextstyle(f.font, HORIZ_DIR, f.size);
    // No two letters share a picture (a glyph copied into the wrong code).
    std::vector<std::pair<std::vector<std::uint8_t>, int>> seen;
    for (int code : accepted()) {
      char text[2] = {static_cast<char>(code), 0};
      clearviewport();
      outtextxy(100, 100, text);
      EXPECT_GT(textwidth(text), 0) << "font " << f.font << " code " << code;
      EXPECT_GT(ink({60, 60, 260, 260}), 0) << "font " << f.font << " size " << f.size << " code " << code;
      std::vector<std::uint8_t> picture = test::grab({60, 60, 260, 260});
      auto at = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == picture; });
      EXPECT_EQ(at, seen.end()) << "font " << f.font << " size " << f.size << ": code " << code
                                << " drawn as code " << at->second;
      if (at == seen.end()) seen.emplace_back(std::move(picture), code);
    }
  }
}

// The list is every letter of the code page, as the C library classifies
// them; characters outside the code page are not taken at all.
TEST(Glyphs, TheLettersAreEveryLetterOfTheCodePage) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' C library (msvcrt) has no C.UTF-8 locale, and does not take the ordinal signs "
                  "and the micro sign for letters as Unicode does; the list is the same code on every "
                  "system, and the Linux suite checks it";
#endif
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::vector<int> codes = accepted();
  for (int code = 128; code < 256; ++code) {
    const auto u = static_cast<std::wint_t>(platform::cp437_to_unicode(code));
    const bool listed = std::find(codes.begin(), codes.end(), code) != codes.end();
    EXPECT_EQ(std::iswalpha(u) != 0, listed) << "code " << code << " U+" << std::hex << u;
  }
  std::setlocale(LC_CTYPE, "C");
  for (const char* outside : {"€", "œ", "ø", "Œ", "Ø", "ł"})
    EXPECT_TRUE(platform::utf8_to_cp437(outside).empty()) << outside;
}

// Typed into name entry, the sharp s and the ligature show on the name line
// between its start and the cursor, and are stored as their code page bytes.
TEST(Glyphs, NameEntryShowsTheLettersItStores) {
  HeadlessBackend h;
  int drawn = -1;
  h.wait(50).text("ßæÆ").wait(30).at_idle([&] {
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    const int cursor = 20 + textwidth("\xE1\x91\x92");
    drawn = ink({20, 80, cursor - 1, 107});
  });
  h.key(13).wait(30);
  test::Screen s(&h);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  setcolor(63);
  char texti[22];
  nimi(texti);
  EXPECT_STREQ(texti, "\xE1\x91\x92\n");
  EXPECT_GT(drawn, 100);
}

}  // namespace
}  // namespace qv
