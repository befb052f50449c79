/*
 * Steps one offset through the bytes, record by record, and stops at the first fault, so `why`
 * names the earliest bad record, counted from 1.
 */
#include "platform/backends/browser/web_scores.h"

namespace qv::platform {

namespace {

constexpr int kRecords = 20;
constexpr std::size_t kLongestName = 20;

}  // namespace

bool scores_file_valid(const std::uint8_t* bytes, std::size_t size, std::string& why) {
  std::size_t at = 0;
  // `at` never passes `size`, so the subtraction cannot wrap. Bytes 2C 01 give 300; a word from
  // 0x8000 up turns negative, which the range check below rejects.
  auto word = [&](int& value) {
    if (size - at < 2) return false;
    value = static_cast<short>(static_cast<unsigned short>(bytes[at] | (bytes[at + 1] << 8)));
    at += 2;
    return true;
  };
  for (int r = 0; r < kRecords; ++r) {
    const std::string record = "record " + std::to_string(r + 1);
    std::size_t n = 0;
    while (at + n < size && bytes[at + n] != '\n') {
      // The newline is tested first, so a name of exactly 20 characters passes, and so does an
      // empty one.
      if (bytes[at + n] == 0 || n == kLongestName) {
        why = record + ": the name is not a line of at most 20 characters";
        return false;
      }
      ++n;
    }
    if (at + n == size) {
      why = record + ": the file ends early";
      return false;
    }
    at += n + 1;
    int rows = 0, time = 0;
    if (!word(rows) || !word(time)) {
      why = record + ": the file ends early";
      return false;
    }
    if (rows < 1 || rows > 99 || time < 0) {
      why = record + ": the row count or the time is out of range";
      return false;
    }
  }
  if (at != size) {
    why = "there are bytes after the twenty records";
    return false;
  }
  return true;
}

}  // namespace qv::platform
