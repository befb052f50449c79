#include "platform/services/fonts.h"

#include <memory>

#include "platform/hosts/file_host.h"
#include "platform/services/graphics.h"

namespace qv::platform {

// D-fonts-own: the triplex font from the Hershey data, the title font the project's own BOLD.CHR.
// Generated at build time from the Hershey data (tools/mktriplex.cpp).
extern const std::uint8_t kTriplexChr[];
extern const std::size_t kTriplexChrSize;
extern const int kTriplexUnitNum, kTriplexUnitDen;

namespace {

unsigned u16(const std::uint8_t* p) { return p[0] | (p[1] << 8u); }

int s7(std::uint8_t b) {
  int v = b & 0x7F;
  return v >= 64 ? v - 128 : v;
}

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kDescriptionLimit = 256;
constexpr std::size_t kFontHeaderSize = 16;
constexpr std::uint32_t kMaxOpsPerGlyph = 0x8000;

}  // namespace

bool parse_chr(const std::uint8_t* data, std::size_t size, StrokeFont& out) {
  if (!data || size < kMagicSize) return false;
  if (data[0] != 0x50 || data[1] != 0x4B || data[2] != 0x08 || data[3] != 0x08) return false;

  // Description text up to 0x1A, then the file header.
  std::size_t eof = kMagicSize;
  std::size_t search_end = size < kDescriptionLimit ? size : kDescriptionLimit;
  while (eof < search_end && data[eof] != 0x1A) ++eof;
  if (eof >= search_end) return false;
  if (eof + 9 > size) return false;
  std::size_t header_size = u16(data + eof + 1);
  std::size_t data_size = u16(data + eof + 7);
  if (header_size < eof + 9 || header_size + data_size > size) return false;
  const std::uint8_t* font = data + header_size;
  const std::size_t font_size = data_size;

  // Font header, glyph offsets and widths.
  if (font_size < kFontHeaderSize || font[0] != '+') return false;
  std::size_t count = u16(font + 1);
  std::size_t first = font[4];
  std::size_t strokes = u16(font + 5);
  if (count == 0 || first + count > 256) return false;
  if (kFontHeaderSize + 3 * count > font_size) return false;
  if (strokes > font_size) return false;
  int cap = static_cast<std::int8_t>(font[8]);
  int base = static_cast<std::int8_t>(font[9]);
  int dec = static_cast<std::int8_t>(font[10]);
  if (cap <= dec) return false;
  const std::uint8_t* offsets = font + kFontHeaderSize;
  const std::uint8_t* widths = offsets + 2 * count;

  out = StrokeFont{};
  out.first = static_cast<int>(first);
  out.org_to_cap = cap;
  out.org_to_base = base;
  out.org_to_dec = dec;
  out.glyphs.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    StrokeGlyph& g = out.glyphs[i];
    g.width = widths[i];
    g.first_op = static_cast<std::uint32_t>(out.ops.size());
    std::size_t at = strokes + u16(offsets + 2 * i);
    for (;;) {
      if (at + 2 > font_size) return false;  // the program runs off the end
      std::uint8_t a = font[at], b = font[at + 1];
      at += 2;
      int op = ((a >> 7) << 1) | (b >> 7);
      if (op == 0) break;
      if (op == 1) continue;  // unused opcode
      if (out.ops.size() - g.first_op >= kMaxOpsPerGlyph) return false;
      out.ops.push_back(StrokeOp{static_cast<std::int8_t>(s7(a)), static_cast<std::int8_t>(s7(b)), op == 3});
    }
    g.op_count = static_cast<std::uint32_t>(out.ops.size()) - g.first_op;
  }
  return true;
}

const StrokeFont& triplex_font_data() {
  static const StrokeFont font = [] {
    StrokeFont f;
    if (!parse_chr(kTriplexChr, kTriplexChrSize, f)) f = StrokeFont{};
    f.unit_num = kTriplexUnitNum;
    f.unit_den = kTriplexUnitDen;
    return f;
  }();
  return font;
}

namespace {

std::unique_ptr<StrokeFont> bold_cache;

// Reads at most 0x21000 bytes (132 KiB): the header and the stroke data of a
// .CHR file each have a 16-bit size, so any font fits; a longer file is read
// only that far. A FIFO or anything else that is not a regular file counts as
// a missing font.
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::string data;
  if (host_read(path.c_str(), data, 0x21000) != HostRead::ok) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

}  // namespace

const StrokeFont* bold_font_data(const std::string& dir, int& error) {
  error = grOk;
  if (bold_cache) return bold_cache.get();
  std::string path = dir.empty() ? std::string("BOLD.CHR")
                                 : dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + "BOLD.CHR";
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    error = grFontNotFound;
    return nullptr;
  }
  auto font = std::make_unique<StrokeFont>();
  if (!parse_chr(bytes.data(), bytes.size(), *font)) {
    error = grInvalidFont;
    return nullptr;
  }
  bold_cache = std::move(font);
  return bold_cache.get();
}

void forget_loaded_fonts() { bold_cache.reset(); }

StrokeScale stroke_size_factor(int size) {
  static constexpr StrokeScale kFactors[10] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                               {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};
  if (size < 1) size = 1;
  if (size > 10) size = 10;
  return kFactors[size - 1];
}

}  // namespace qv::platform
