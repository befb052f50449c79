// Preloaded into the program by test_memory.py: the first operator new whose
// size lies in QV_FAIL_NEW ("MIN:MAX" bytes) throws std::bad_alloc, as a
// machine out of memory would, and says so on standard error.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

struct Window {
  std::size_t min = 1, max = 0;  // empty: nothing fails
  bool fired = false;
};

Window& window() {
  static Window w = [] {
    Window v;
    if (const char* s = std::getenv("QV_FAIL_NEW")) {
      unsigned long long lo = 0, hi = 0;
      if (std::sscanf(s, "%llu:%llu", &lo, &hi) == 2) {
        v.min = lo;
        v.max = hi;
      }
    }
    return v;
  }();
  return w;
}

}  // namespace

void* operator new(std::size_t n) {
  Window& w = window();
  if (!w.fired && n >= w.min && n <= w.max) {
    w.fired = true;
    std::fprintf(stderr, "qv_failnew: failing an allocation of %zu bytes\n", n);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
