// Whole screens against the committed pictures in tests/golden: each script
// there is played against the whole program, and every snapshot it takes must
// equal, pixel for pixel, the PNG of the same name. tests/golden/README.md
// says how the pictures are made again after a deliberate change.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "platform/headless.h"
#include "platform/png.h"
#include "tests/support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(QV_SOURCE_DIR) / "tests" / "golden";

// The RGB pixels of a PNG file, empty if it cannot be read.
std::vector<std::uint32_t> read_png(const fs::path& path, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
             static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return rgb;
}

std::string hex(std::uint32_t c) {
  char s[8];
  std::snprintf(s, sizeof s, "%06X", c);
  return s;
}

// Compares the current picture with the golden PNG `name`; a differing
// picture is written beside the test binary as golden-actual/<name>.
void expect_matches(const std::string& script, const std::string& name) {
  SCOPED_TRACE(script + ": snapshot " + name);
  std::vector<std::uint32_t> got(platform::kWidth * platform::kHeight);
  platform::render_rgb(platform::current_frame(), got.data());
  int w = 0, h = 0;
  auto want = read_png(kGolden / name, w, h);
  ASSERT_FALSE(want.empty()) << "no golden picture " << (kGolden / name)
                             << " (tests/golden/regenerate.sh makes it)";
  ASSERT_EQ(w, platform::kWidth);
  ASSERT_EQ(h, platform::kHeight);
  int differ = 0, first = -1;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++differ;
    }
  if (differ == 0) return;
  fs::path out = fs::path(QV_BINARY_DIR) / "golden-actual";
  fs::create_directories(out);
  std::string why;
  platform::write_frame_png((out / name).string(), platform::current_frame(), why);
  const int x = first % platform::kWidth, y = first / platform::kWidth;
  ADD_FAILURE() << differ << " pixels differ; the first at (" << x << ", " << y << "): "
                << hex(got[static_cast<std::size_t>(first)]) << ", golden "
                << hex(want[static_cast<std::size_t>(first)]) << "; picture written to "
                << (out / name);
}

std::vector<fs::path> files_with(const std::string& ext) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(kGolden))
    if (e.path().extension() == ext) found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, EverySnapshotMatchesItsPicture) {
  const std::string script = GetParam();
  test::ScratchDir dir;
  dir.add_bold_font();
  platform::HeadlessBackend h;
  std::string error;
  int snapshots = 0;
  ASSERT_TRUE(h.load_script(test::read_file((kGolden / script).string()), error,
                            [&](const std::string& name) {
                              ++snapshots;
                              expect_matches(script, name);
                            }))
      << script << ": " << error;
  EXPECT_EQ(test::run_program(h, program_main), platform::kScriptExhausted);
  EXPECT_TRUE(h.finished());
  EXPECT_GT(snapshots, 0) << script << " takes no snapshot";
}

std::vector<std::string> scripts() {
  std::vector<std::string> names;
  for (const auto& p : files_with(".txt")) names.push_back(p.filename().string());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Screens, Golden, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

// Every committed picture is some script's snapshot, so none goes stale
// unchecked.
TEST(GoldenFiles, EveryPictureBelongsToAScript) {
  std::set<std::string> taken;
  for (const auto& s : files_with(".txt")) {
    std::string text = test::read_file(s.string());
    std::size_t at = 0;
    while ((at = text.find("snapshot ", at)) != std::string::npos) {
      at += 9;
      taken.insert(text.substr(at, text.find('\n', at) - at));
    }
  }
  auto pictures = files_with(".png");
  EXPECT_GE(pictures.size(), 6u);
  for (const auto& p : pictures)
    EXPECT_TRUE(taken.count(p.filename().string())) << p << " is no script's snapshot";
}

}  // namespace
}  // namespace qv
