// The colour-vision aid: measured on the six-hole colour column as the
// screen shows it, the marks on the board, and the settings file that keeps
// the choice.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>  // FIFOs and other users' links, which Windows does not have
#include <unistd.h>
#endif

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/state/palette.h"
#include "board/board6.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "platform/backends/kit/rgb.h"
#include "platform/hosts/settings.h"
#include "platform/pictures/png.h"
#include "platform/services/graphics.h"
#include "platform/services/symbols.h"
#include "tests/support.h"

namespace qv {
namespace {

// --- How the pegs look to a viewer -----------------------------------------

struct Lab {
  double l, a, b;
};

using Matrix = std::array<std::array<double, 3>, 3>;

// Dichromat simulations of Machado, Oliveira and Fernandes (2009), severity
// 1.0, on linear RGB.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};

enum class View { Protanopia, Deuteranopia, Tritanopia, Greyscale };
const char* name(View v) {
  switch (v) {
    case View::Protanopia: return "protanopia";
    case View::Deuteranopia: return "deuteranopia";
    case View::Tritanopia: return "tritanopia";
    case View::Greyscale: return "greyscale";
  }
  return "?";
}

double decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double lab_f(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

// CIELAB (D65) of linear sRGB.
Lab lab_of(const std::array<double, 3>& rgb) {
  const double x = 0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2];
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = 0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2];
  const double fx = lab_f(x / 0.95047), fy = lab_f(y), fz = lab_f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// How a 0xRRGGBB pixel looks in view `v`, in CIELAB.
Lab seen(std::uint32_t rgb, View v) {
  std::array<double, 3> lin = {decode(((rgb >> 16) & 255) / 255.0),
                               decode(((rgb >> 8) & 255) / 255.0), decode((rgb & 255) / 255.0)};
  if (v == View::Greyscale) {
    const double y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    return lab_of({y, y, y});
  }
  const Matrix& m = v == View::Protanopia     ? kProtanopia
                    : v == View::Deuteranopia ? kDeuteranopia
                                              : kTritanopia;
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    double s = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
    out[static_cast<std::size_t>(i)] = std::clamp(s, 0.0, 1.0);
  }
  return lab_of(out);
}

double delta_e(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// --- The colour column as shown --------------------------------------------

constexpr int kDisc = 13;  // inside the ring of colour 1 at radius 15

// The pixels of each of the twelve colour pegs' discs, at the same offsets
// for every peg.
using Discs = std::array<std::vector<std::uint32_t>, 12>;

Discs column_discs(bool symbols) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  Discs discs;
  if (symbols) h.symbols();
  h.move(520, 420).wait(100).at_idle([&] {
    std::vector<std::uint32_t> rgb(platform::kWidth * platform::kHeight);
    platform::render_rgb(platform::current_frame(), rgb.data());
    for (int k = 0; k < 12; ++k)
      for (int dy = -kDisc; dy <= kDisc; ++dy)
        for (int dx = -kDisc; dx <= kDisc; ++dx)
          if (dx * dx + dy * dy <= kDisc * kDisc)
            discs[static_cast<std::size_t>(k)].push_back(
                rgb[static_cast<std::size_t>((colour6_y(k) + dy) * platform::kWidth + colour6_x(k) + dx)]);
  });
  EXPECT_EQ(test::run_program(h, test::six_hole_program), platform::kScriptExhausted);
  return discs;
}

// Pairs of pegs that fewer than 20 pixels tell apart by a distance of 20 or
// more, in any of the four views; "" when there are none.
std::string look_alike(const Discs& discs) {
  std::ostringstream out;
  for (View v : {View::Protanopia, View::Deuteranopia, View::Tritanopia, View::Greyscale}) {
    std::map<std::uint32_t, Lab> cache;
    auto lab = [&](std::uint32_t c) {
      auto it = cache.find(c);
      return it != cache.end() ? it->second : cache[c] = seen(c, v);
    };
    for (std::size_t i = 0; i < 12; ++i)
      for (std::size_t j = i + 1; j < 12; ++j) {
        int apart = 0;
        for (std::size_t p = 0; p < discs[i].size(); ++p)
          if (delta_e(lab(discs[i][p]), lab(discs[j][p])) >= 20) ++apart;
        if (apart < 20)
          out << name(v) << ": colours " << i + 1 << " and " << j + 1 << " (" << apart
              << " pixels)\n";
      }
  }
  return out.str();
}

TEST(ColourVision, EveryPairOfColoursDiffersInEveryViewWithTheMarks) {
  const Discs discs = column_discs(true);
  ASSERT_EQ(discs[0].size(), discs[11].size());
  EXPECT_EQ(look_alike(discs), "");
}

TEST(ColourVision, WithoutTheMarksSomeColoursLookAlike) {
  const std::string alike = look_alike(column_discs(false));
  EXPECT_NE(alike, "");
  std::printf("Without the marks:\n%s", alike.c_str());
}

// --- Marks on the board ------------------------------------------------------

// The pixels of mark `index` and of its rim (the pixels that touch it)
// around (x, y): the same on every peg of that colour, wherever it stands.
std::vector<int> mark_pixels(int index, int x, int y) {
  std::vector<int> out;
  for (int dy = -kMarkReach - 1; dy <= kMarkReach + 1; ++dy)
    for (int dx = -kMarkReach - 1; dx <= kMarkReach + 1; ++dx) {
      bool near = false;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) near = near || mark_cell(index, dx + i, dy + j);
      if (near) out.push_back(getpixel(x + dx, y + dy));
    }
  return out;
}

TEST(ColourVision, TheUncoveredRowCarriesTheMarksOfTheColumn) {
  test::Screen screen;
  fill_palette();  // the marks' colours follow the pegs' lightness
  platform::set_symbols(true);
  lauta6();
  const int row[6] = {1, 5, 7, 9, 11, 12};
  oikea_esiin6(row);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(mark_pixels(row[i] - 1, hole6_x(i), 33),
              mark_pixels(row[i] - 1, colour6_x(row[i] - 1), colour6_y(row[i] - 1)))
        << "colour " << row[i];
  platform::set_symbols(false);
}

TEST(ColourVision, SwitchingLeavesPaintedOverPegsAndTheDrawingStateAlone) {
  test::Screen screen;
  fill_palette();
  lauta6();
  const auto before = mark_pixels(0, colour6_x(0), colour6_y(0));
  // A peg painted over since it was drawn is no longer the peg: no mark.
  setfillstyle(SOLID_FILL, 0);
  bar(colour6_x(1) - 2, colour6_y(1) - 2, colour6_x(1) + 2, colour6_y(1) + 2);
  const auto covered = mark_pixels(1, colour6_x(1), colour6_y(1));
  setcolor(5);
  setfillstyle(INTERLEAVE_FILL, 61);
  platform::set_symbols(true);
  EXPECT_NE(mark_pixels(0, colour6_x(0), colour6_y(0)), before);
  EXPECT_EQ(mark_pixels(1, colour6_x(1), colour6_y(1)), covered);
  EXPECT_EQ(getcolor(), 5);
  EXPECT_EQ(platform::machine().gfx.fill_pattern, INTERLEAVE_FILL);
  EXPECT_EQ(platform::machine().gfx.fill_color, 61 & 15);
  platform::set_symbols(false);
  EXPECT_EQ(mark_pixels(0, colour6_x(0), colour6_y(0)), before);
}

// The screen after a four-hole game's first peg is dragged from colour 3
// to the first hole, the aid switched on at `at` (0 before the game, 1
// while the dragged picture covers the column, 2 once it is over the board).
std::vector<std::uint32_t> drag_with_switch(int at) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  std::vector<std::uint32_t> rgb(platform::kWidth * platform::kHeight);
  if (at == 0) h.symbols();
  h.move(28, 199).wait(30).down().wait(30).move(20, 190).wait(30);
  if (at == 1) h.symbols();
  h.wait(30).move(252, 427).wait(30);
  if (at == 2) h.symbols();
  h.wait(30).up().wait(30).move(470, 330).wait(100).at_idle(
      [&] { platform::render_rgb(platform::current_frame(), rgb.data()); });
  EXPECT_EQ(test::run_program(h, test::four_hole_program), platform::kScriptExhausted);
  return rgb;
}

TEST(ColourVision, SwitchedDuringADragThePegsFollowOnceThePictureIsGone) {
  const auto from_the_start = drag_with_switch(0);
  EXPECT_TRUE(from_the_start == drag_with_switch(1)) << "switched over the column";
  EXPECT_TRUE(from_the_start == drag_with_switch(2)) << "switched over the board";
}

// F9 while a peg is carried: the carried picture is the column's peg as it
// now shows, marked, put over the board by exclusive-or as before, and the
// drop still leaves the board as a drag with the aid on all along does.
TEST(ColourVision, SwitchedDuringADragTheCarriedPegFollows) {
  auto region = [](int left, int top) {
    std::vector<int> r;
    for (int y = top; y <= top + 36; ++y)
      for (int x = left; x <= left + 36; ++x) r.push_back(getpixel(x, y));
    return r;
  };
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  std::vector<int> board, column_before, column_after, carried;
  h.wait(30).at_idle([&] {
    board = region(252, 427);
    column_before = region(10, 181);  // colour 3
  });
  h.move(28, 199).wait(30).down().wait(30).move(252, 427).wait(30);
  h.symbols().wait(30).at_idle([&] {
    column_after = region(10, 181);
    carried = region(252, 427);
  });
  h.up().wait(30).move(470, 330).wait(100);
  EXPECT_EQ(test::run_program(h, test::four_hole_program), platform::kScriptExhausted);
  ASSERT_EQ(carried.size(), board.size());
  EXPECT_NE(column_after, column_before) << "the column's peg has no mark";
  std::vector<int> expected(board.size());
  for (std::size_t i = 0; i < board.size(); ++i) expected[i] = board[i] ^ column_after[i];
  EXPECT_EQ(carried, expected) << "the carried peg kept its old look";
  EXPECT_TRUE(drag_with_switch(0) == drag_with_switch(2)) << "the drop differs";
}

// --- The settings file ---------------------------------------------------------

TEST(Settings, ParseTable) {
  const struct {
    const char* text;
    bool symbols;
  } cases[] = {
      {"", false},
      {"symbols=1\n", true},
      {"symbols=1", true},
      {"symbols=1\r\n", true},
      {"symbols=0\n", false},
      {"colour=blue\nsymbols=1\n", true},
      {"symbols=1\nsymbols=0\n", false},
      {"symbols=yes\n", false},
      {"symbols = 1\n", false},
      {"SYMBOLS=1\n", false},
      {"\x00\xff\x13garbage", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::parse_settings(c.text).symbols, c.symbols) << '"' << c.text << '"';
  EXPECT_EQ(platform::format_settings({true}), "symbols=1\n");
  EXPECT_TRUE(platform::parse_settings(platform::format_settings({true})).symbols);
}

TEST(Settings, PathTable) {
  using platform::settings_path;
  EXPECT_EQ(settings_path("/x/conf", "/home/a"), "/x/conf/quarvellon/settings");
  EXPECT_EQ(settings_path(nullptr, "/home/a"), "/home/a/.config/quarvellon/settings");
  EXPECT_EQ(settings_path("", "/home/a"), "/home/a/.config/quarvellon/settings");
  EXPECT_EQ(settings_path("relative", "/home/a"), "/home/a/.config/quarvellon/settings");
  EXPECT_EQ(settings_path(nullptr, nullptr), "");
  EXPECT_EQ(settings_path(nullptr, "not/absolute"), "");
}

TEST(Settings, SavedAtomicallyAndReadBack) {
  namespace fs = std::filesystem;
  test::ScratchDir dir;
  const std::string path = dir.file("conf/quarvellon/settings");
  EXPECT_FALSE(platform::load_settings(path).symbols);  // no file: the defaults
  std::string why;
  ASSERT_TRUE(platform::save_settings(path, {true}, why)) << why;
  EXPECT_EQ(test::read_file(path), "symbols=1\n");
  EXPECT_TRUE(platform::load_settings(path).symbols);
  ASSERT_TRUE(platform::save_settings(path, {false}, why)) << why;
  EXPECT_EQ(test::read_file(path), "symbols=0\n");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.file("conf/quarvellon"))) ++files;
  EXPECT_EQ(files, 1) << "a temporary file was left behind";

  test::write_file(dir.file("blocked"), "a file, not a folder");
  EXPECT_FALSE(platform::save_settings(dir.file("blocked/settings"), {true}, why));
  EXPECT_NE(why, "");
}

TEST(Settings, OnlyTheSymbolsLineIsTheGames) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
    bool symbols;
    std::string want;
  } cases[] = {
      {"new file", "", true, "symbols=1\n"},
      {"the player's lines, none of ours", "# my note\ncolour=blue\n", true, "# my note\ncolour=blue\nsymbols=1\n"},
      {"ours in the middle, replaced in place", "# my note\nsymbols=0\ncolour=blue\n", true,
       "# my note\nsymbols=1\ncolour=blue\n"},
      {"last line without a line feed", "colour=blue", false, "colour=blue\nsymbols=0\n"},
      {"ours last, without a line feed", "a\nsymbols=1", false, "a\nsymbols=0\n"},
      {"CR LF lines keep their ends", "symbols=1\r\ncolour=blue\r\n", false, "symbols=0\r\ncolour=blue\r\n"},
      {"a second line of ours dropped", "symbols=1\nx=1\nsymbols=1\n", false, "symbols=0\nx=1\n"},
      {"a bad value of ours replaced", "symbols=maybe\n", true, "symbols=1\n"},
      {"lines like ours are not ours", "symbols = 1\nSYMBOLS=1\n", false, "symbols = 1\nSYMBOLS=1\nsymbols=0\n"},
      {"blank lines, NUL and high bytes kept", "\xff\x00odd\n\n\n"s, true, "\xff\x00odd\n\n\nsymbols=1\n"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string merged = platform::merge_settings(c.text, {c.symbols});
    EXPECT_EQ(merged, c.want);
    EXPECT_EQ(platform::parse_settings(merged).symbols, c.symbols);
    EXPECT_EQ(platform::merge_settings(merged, {c.symbols}), merged) << "a second save changes nothing";
  }
}

#ifndef _WIN32
// What lies at `path`: its bytes, "link to ..." or "fifo".
std::string what_is_at(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (fs::is_symlink(st)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_fifo(st)) return "fifo";
  if (!fs::exists(st)) return "nothing";
  return test::read_file(path);
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Settings, TheFileIsThePlayers) {
  namespace fs = std::filesystem;
  test::ScratchDir dir;
  const std::string conf = dir.file("conf");
  const std::string path = conf + "/quarvellon/settings";
  std::string why;

  // The folders made for it are private; nothing but the file is left.
  ASSERT_TRUE(platform::save_settings(path, {true}, why)) << why;
  for (const std::string& made : {conf, conf + "/quarvellon"})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  EXPECT_EQ(names_in(conf + "/quarvellon"), std::vector<std::string>{"settings"});

  // The player's lines stay where they are.
  test::write_file(path, "# my note\nsymbols=1\ncolour=blue\n");
  ASSERT_TRUE(platform::save_settings(path, {false}, why)) << why;
  EXPECT_EQ(test::read_file(path), "# my note\nsymbols=0\ncolour=blue\n");
  EXPECT_EQ(names_in(conf + "/quarvellon"), std::vector<std::string>{"settings"});

  // The player's own link is written through, and stays a link.
  fs::create_directory(dir.file("dotfiles"));
  test::write_file(dir.file("dotfiles/qv"), "# kept in git\n");
  fs::remove(path);
  fs::create_symlink("../../dotfiles/qv", path);
  ASSERT_TRUE(platform::save_settings(path, {true}, why)) << why;
  EXPECT_EQ(what_is_at(path), "link to ../../dotfiles/qv");
  EXPECT_EQ(test::read_file(dir.file("dotfiles/qv")), "# kept in git\nsymbols=1\n");
  EXPECT_TRUE(platform::load_settings(path).symbols);

  // Neither read nor written: a FIFO (never waited on), a folder, a file
  // too large to be settings.
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(test::in_child([&] { return platform::load_settings(path).symbols ? "on" : ""; }), "");
  EXPECT_FALSE(platform::save_settings(path, {true}, why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_EQ(what_is_at(path), "fifo");
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_FALSE(platform::load_settings(path).symbols);
  EXPECT_FALSE(platform::save_settings(path, {true}, why));
  fs::remove(path);
  std::string large = "symbols=1\n";
  while (large.size() <= 64 * 1024) large += "# a long note\n";
  test::write_file(path, large);
  EXPECT_FALSE(platform::save_settings(path, {false}, why));
  EXPECT_EQ(test::read_file(path), large);
}

TEST(Settings, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  test::ScratchDir dir;
  test::write_file(dir.file("target"), "symbols=1\n");
  const std::string shared = dir.file("shared");
  fs::create_directory(shared);
  chmod(shared.c_str(), 0777);
  const std::string link = shared + "/settings";
  fs::create_symlink(dir.file("target"), link);
  ASSERT_EQ(lchown(link.c_str(), 54321, 54321), 0);
  EXPECT_FALSE(platform::load_settings(link).symbols);
  std::string why;
  EXPECT_FALSE(platform::save_settings(link, {false}, why));
  EXPECT_NE(why.find("not followed"), std::string::npos) << why;
  EXPECT_EQ(test::read_file(dir.file("target")), "symbols=1\n");
  EXPECT_EQ(what_is_at(link), "link to " + dir.file("target"));
}
#endif

}  // namespace
}  // namespace qv
