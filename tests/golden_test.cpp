// Whole screens against the committed pictures in tests/golden: each script
// there is played against the whole program, and every snapshot it takes must
// equal, pixel for pixel, the PNG of the same name. tests/golden/README.md
// says how the pictures are made again after a deliberate change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "platform/backends/headless/headless.h"
#include "platform/pictures/png.h"
#include "tests/golden_support.h"
#include "tests/support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = test::kGoldenDir;

std::string hex(std::uint32_t c) {
  char s[8];
  std::snprintf(s, sizeof s, "%06X", c);
  return s;
}

// Compares the current picture with the golden PNG `name`; a differing
// picture is written beside the test binary as golden-actual/<name>.
void expect_matches(const std::string& script, const std::string& name) {
  SCOPED_TRACE(script + ": snapshot " + name);
  const auto got = test::shown_now();
  const auto want = test::golden(name);
  if (want.empty()) return;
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
  const fs::path kvx = kGolden / (fs::path(script).stem().string() + ".kvx");
  if (fs::exists(kvx)) fs::copy_file(kvx, dir.file("vornhigh.kvx"));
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
                         [](const auto& p) { return fs::path(p.param).stem().string(); });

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
