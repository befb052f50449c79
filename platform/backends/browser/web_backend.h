// The browser backend: the picture in the page's canvas, the page's input
// as the machine's input. Built with Emscripten and run under ASYNCIFY.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine/backend.h"

namespace qv::platform {

// The kinds of the records web/page.js queues: five integers each, the kind
// first. The page's table of them is generated from this header (with the
// key:: names of keys.h and the scan:: codes of pc_keys.h) by
// tools/web_codes.mjs.
namespace web_record {
constexpr int Wake = 0;     // nothing; the program looks at what the page handed over
constexpr int Move = 1;     // x, y
constexpr int Button = 2;   // button, down, x, y
constexpr int Key = 3;      // key:: code, modifiers, repeat and Num Lock, place
constexpr int Text = 4;     // a character the key typed (Unicode)
constexpr int Symbols = 6;  // the colour-vision aid on or off
}  // namespace web_record

// The moments at which the backend calls its entry point back, both just
// before the program waits for input.
struct WebMoments {
  // The first wait after a name entry ended: the new entry is in the
  // tables, which is when they are stored.
  std::function<void()> name_entered;
  // Every wait outside a name entry.
  std::function<void()> idle;
};

std::unique_ptr<Backend> make_web_backend(WebMoments moments);

}  // namespace qv::platform
