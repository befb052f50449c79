// The test helpers on Windows: scratch folders in the user's temporary
// folder, the environment.
#include "tests/support.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace qv::test {

std::string make_scratch_dir() {
  namespace fs = std::filesystem;
  std::mt19937 gen{std::random_device{}() ^ GetCurrentProcessId()};
  for (int tries = 0; tries < 100; ++tries) {
    const fs::path dir = fs::temp_directory_path() / ("qv-test-" + std::to_string(gen() % 1000000000u));
    std::error_code ec;
    if (fs::create_directory(dir, ec) && !ec) return dir.generic_string();
  }
  throw std::runtime_error("no scratch folder");
}

void set_env(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

}  // namespace qv::test
