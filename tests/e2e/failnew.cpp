// Preloaded into the program by test_memory.py: the first malloc whose size
// lies in QV_FAIL_NEW ("MIN:MAX" bytes) returns null, as a machine out of
// memory would (operator new then throws std::bad_alloc), and says so on
// standard error. malloc is what is replaced because the program links its
// C++ runtime statically: its operator new cannot be interposed, the C
// library's malloc under it can.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t n);

namespace {

enum State { kUnread, kReading, kArmed, kDone };
State g_state = kUnread;
std::size_t g_min = 1, g_max = 0;  // empty: nothing fails

void read_range() {
  g_state = kReading;  // allocations made while reading pass through
  if (const char* s = std::getenv("QV_FAIL_NEW")) {
    unsigned long long lo = 0, hi = 0;
    if (std::sscanf(s, "%llu:%llu", &lo, &hi) == 2) {
      g_min = lo;
      g_max = hi;
    }
  }
  g_state = kArmed;
}

}  // namespace

extern "C" void* malloc(std::size_t n) {
  if (g_state == kUnread) read_range();
  if (g_state == kArmed && n >= g_min && n <= g_max) {
    g_state = kDone;
    char line[96];
    int len = std::snprintf(line, sizeof line, "qv_failnew: failing an allocation of %zu bytes\n", n);
    if (len > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(len)) < 0) {
      // nothing more to do
    }
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(n);
}
