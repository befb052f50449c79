// The stroked-font reader on arbitrary bytes. A font that parses has every
// glyph program inside its operation list; loaded as the title font it is
// drawn and measured with every code, at a size and place the input picks,
// without touching memory outside the surface. A file that does not parse is refused by the loader
// too, and the text style falls back to the 8 x 8 font.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/fonts.h"
#include "platform/services/graphics.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  fuzz::ensure_screen(fuzz::scratch_dir().c_str());

  platform::StrokeFont font;
  const bool parsed = platform::parse_chr(data, size, font);
  if (parsed) {
    if (font.glyphs.empty() || font.first + font.glyphs.size() > 256) fail("glyph range");
    for (const auto& g : font.glyphs)
      if (g.first_op > font.ops.size() || g.op_count > font.ops.size() - g.first_op)
        fail("glyph program outside the operations");
    if (font.org_to_cap <= font.org_to_dec) fail("font height");
  }

  fuzz::write_whole_file(fuzz::scratch_dir() + "/BOLD.CHR", data, size);
  platform::forget_loaded_fonts();
  graphresult();
  settextstyle(BOLD_FONT, HORIZ_DIR, 4);
  const bool loaded = platform::machine().gfx.font == BOLD_FONT;
  if (loaded != parsed) fail("the loader and the parser disagree");
  if (!loaded) {
    if (platform::machine().gfx.charsize != 1) fail("no fallback to size 1");
    return 0;
  }

  char text[224];
  for (int i = 0; i < 223; ++i) text[i] = static_cast<char>(32 + i);
  text[223] = 0;
  // Size, justification and place from the last byte; every code once.
  const int knob = size ? data[size - 1] : 0;
  settextstyle(BOLD_FONT, HORIZ_DIR, 1 + knob % 10);
  settextjustify(knob / 10 % 3, knob / 30 % 3);
  setcolor(knob);
  outtextxy(knob % 2 ? 320 : -100, knob % 4 < 2 ? 240 : 470, text);
  if (textwidth(text) < 0 || textheight(text) < 0) fail("negative text size");
  return 0;
}
