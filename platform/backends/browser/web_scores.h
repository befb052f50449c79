// The high-score file as the page takes it from the player: an upload is
// accepted only when it is a whole file of the game's format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::platform {

// True when `bytes` hold the twenty records of a high-score file and
// nothing else: a name of at most 20 characters ending in a newline, then
// the row count (1..99) and the time (0..32767) as 16-bit words, low byte
// first. Otherwise false, with the reason in `why`.
bool scores_file_valid(const std::uint8_t* bytes, std::size_t size, std::string& why);

}  // namespace qv::platform
