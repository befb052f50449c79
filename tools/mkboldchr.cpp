// Generates BOLD.CHR, the bold outline font of the title, from a TrueType
// font (DejaVu Sans Bold). Each glyph is rasterised by FreeType at a high
// resolution (non-zero winding merges overlapping contours), the boundary
// of the shape is traced into closed polygons (outer contours and holes),
// simplified and rounded to the 7-bit coordinates of the .CHR format.
//
// Usage: mkboldchr DejaVuSans-Bold.ttf BOLD.CHR
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/chr_writer.h"

using qv::tools::ChrFont;
using qv::tools::Glyph;
using qv::tools::Point;

namespace {

// Capital height in font units (1 unit = 1 pixel at size 4): at the title's
// size 5 (x 4/3) the capitals are 60 px high.
constexpr double kCapUnits = 45.0;
// Horizontal condensing, so that "QUARVELLON" at size 5 is about 500 px wide.
constexpr double kCondense = 0.80;
// Raster pixels per font unit.
constexpr int kOversample = 16;
// Largest distance of a simplified outline from the traced one, in units.
constexpr double kTolerance = 0.35;
// Contours enclosing less than this many square units are dropped.
constexpr double kMinArea = 2.0;

const char kCharset[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!',-.:?";

struct Vec {
  double x, y;
};

struct Bitmap {
  int w = 0, h = 0;
  int left = 0, top = 0;  // raster position of column 0 / above row 0
  std::vector<std::uint8_t> on;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
};

// Traces the boundary of the set pixels into closed loops of grid corners,
// set pixels on the right of travel (screen orientation, y down). Diagonal
// neighbours stay apart, as for a 4-connected fill.
std::vector<std::vector<Vec>> trace(const Bitmap& b) {
  const int gw = b.w + 1;
  struct Edge {
    int from, to, dx, dy;
    bool used;
  };
  std::vector<Edge> edges;
  std::multimap<int, int> out;  // vertex -> edges starting there
  auto vid = [&](int x, int y) { return y * gw + x; };
  auto add = [&](int x0, int y0, int x1, int y1) {
    edges.push_back({vid(x0, y0), vid(x1, y1), x1 - x0, y1 - y0, false});
    out.emplace(vid(x0, y0), static_cast<int>(edges.size()) - 1);
  };
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      if (!b.at(x, y)) continue;
      if (!b.at(x, y - 1)) add(x, y, x + 1, y);
      if (!b.at(x + 1, y)) add(x + 1, y, x + 1, y + 1);
      if (!b.at(x, y + 1)) add(x + 1, y + 1, x, y + 1);
      if (!b.at(x - 1, y)) add(x, y + 1, x, y);
    }
  std::vector<std::vector<Vec>> loops;
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    std::vector<Vec> loop;
    int e = static_cast<int>(start);
    while (!edges[e].used) {
      Edge& cur = edges[e];
      cur.used = true;
      loop.push_back({double(cur.from % gw), double(cur.from / gw)});
      int next = -1;
      auto range = out.equal_range(cur.to);
      for (auto it = range.first; it != range.second; ++it) {
        const Edge& cand = edges[it->second];
        if (cand.used && it->second != static_cast<int>(start)) continue;
        bool right_turn = cand.dx == -cur.dy && cand.dy == cur.dx;
        if (next < 0 || right_turn) next = it->second;
      }
      if (next < 0) throw std::runtime_error("open boundary");
      e = next;
    }
    // Keep the corners only.
    std::vector<Vec> corners;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const Vec& p = loop[(i + loop.size() - 1) % loop.size()];
      const Vec& c = loop[i];
      const Vec& n = loop[(i + 1) % loop.size()];
      if ((c.x - p.x) * (n.y - c.y) - (c.y - p.y) * (n.x - c.x) != 0) corners.push_back(c);
    }
    loops.push_back(corners);
  }
  return loops;
}

double seg_dist(const Vec& p, const Vec& a, const Vec& b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

void douglas_peucker(const std::vector<Vec>& pts, std::size_t i, std::size_t j, double eps,
                     std::vector<bool>& keep) {
  if (j <= i + 1) return;
  double best = -1;
  std::size_t at = i;
  for (std::size_t k = i + 1; k < j; ++k) {
    double d = seg_dist(pts[k], pts[i], pts[j]);
    if (d > best) {
      best = d;
      at = k;
    }
  }
  if (best > eps) {
    keep[at] = true;
    douglas_peucker(pts, i, at, eps, keep);
    douglas_peucker(pts, at, j, eps, keep);
  }
}

std::vector<Vec> simplify(const std::vector<Vec>& loop, double eps) {
  if (loop.size() < 4) return loop;
  // Split the closed loop at its first point and the point farthest from it.
  std::size_t far = 0;
  double best = -1;
  for (std::size_t k = 1; k < loop.size(); ++k) {
    double d = std::hypot(loop[k].x - loop[0].x, loop[k].y - loop[0].y);
    if (d > best) {
      best = d;
      far = k;
    }
  }
  std::vector<Vec> pts = loop;
  pts.push_back(loop[0]);
  std::vector<bool> keep(pts.size(), false);
  keep[0] = keep[far] = keep.back() = true;
  douglas_peucker(pts, 0, far, eps, keep);
  douglas_peucker(pts, far, pts.size() - 1, eps, keep);
  std::vector<Vec> out;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k)
    if (keep[k]) out.push_back(pts[k]);
  return out;
}

double area(const std::vector<Point>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& u = p[i];
    const Point& v = p[(i + 1) % p.size()];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return std::fabs(a) / 2;
}

// Rounded to whole units; repeated points and spikes removed.
std::vector<Point> to_units(const std::vector<Vec>& loop) {
  std::vector<Point> p;
  for (const Vec& v : loop) {
    Point q{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
    if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
  }
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      const Point& a = p[(i + p.size() - 1) % p.size()];
      const Point& b = p[i];
      const Point& c = p[(i + 1) % p.size()];
      long cross = long(b.x - a.x) * (c.y - b.y) - long(b.y - a.y) * (c.x - b.x);
      bool same = a.x == b.x && a.y == b.y;
      bool spike = a.x == c.x && a.y == c.y;
      if (same || spike || cross == 0) {
        p.erase(p.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  return p;
}

Glyph build_glyph(FT_Face face, char ch) {
  FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
  if (!index) throw std::runtime_error(std::string("no glyph for ") + ch);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    throw std::runtime_error("cannot load glyph");
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) throw std::runtime_error("cannot render glyph");
  const FT_Bitmap& fb = face->glyph->bitmap;
  Bitmap b;
  b.w = static_cast<int>(fb.width);
  b.h = static_cast<int>(fb.rows);
  b.left = face->glyph->bitmap_left;
  b.top = face->glyph->bitmap_top;
  b.on.resize(static_cast<std::size_t>(b.w) * b.h);
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) b.on[y * b.w + x] = fb.buffer[y * fb.pitch + x] >= 128;

  Glyph g;
  g.present = true;
  double advance = static_cast<double>(face->glyph->linearHoriAdvance) / 65536.0 / kOversample;
  g.width = static_cast<int>(std::lround(advance));
  const double s = kOversample;
  for (const auto& loop : trace(b)) {
    std::vector<Vec> units;
    for (const Vec& v : loop) units.push_back({(b.left + v.x) / s, (b.top - v.y) / s});
    std::vector<Point> poly = to_units(simplify(units, kTolerance));
    if (poly.size() < 3 || area(poly) < kMinArea) continue;
    poly.push_back(poly.front());  // closed: back to the start
    g.strokes.push_back(poly);
  }
  // A glyph reaching left of its origin (J) moves right and widens.
  int min_x = 0;
  for (const auto& st : g.strokes)
    for (const Point& p : st) min_x = std::min(min_x, p.x);
  g.width -= min_x;
  for (auto& st : g.strokes)
    for (Point& p : st) {
      p.x -= min_x;
      g.width = std::max(g.width, p.x);
    }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkboldchr font.ttf BOLD.CHR\n";
    return 2;
  }
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  int rc = 0;
  try {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType init failed");
    if (FT_New_Face(lib, argv[1], 0, &face)) throw std::runtime_error(std::string("cannot open ") + argv[1]);
    // Capital height from the outline of H, in font design units.
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE)) throw std::runtime_error("no H");
    FT_BBox hb;
    FT_Outline_Get_CBox(&face->glyph->outline, &hb);
    double ppem = face->units_per_EM * kCapUnits * kOversample / double(hb.yMax);
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(ppem * kCondense * 64), static_cast<FT_F26Dot6>(ppem * 64),
                         72, 72))
      throw std::runtime_error("cannot set the size");

    ChrFont font;
    font.description = "Quarvellon bold outline font, traced from DejaVu Sans Bold";
    font.name = "BOLD";
    font.first = 32;
    font.glyphs.resize(91 - 32);  // codes 32..90
    int top = 0, bottom = 0;
    for (const char* p = kCharset; *p; ++p) {
      Glyph g = build_glyph(face, *p);
      for (const auto& st : g.strokes)
        for (const Point& q : st) {
          top = std::max(top, q.y);
          bottom = std::min(bottom, q.y);
        }
      font.glyphs[*p - 32] = g;
    }
    // The space: an advance only.
    if (FT_Load_Char(face, ' ', FT_LOAD_NO_HINTING)) throw std::runtime_error("no space");
    font.glyphs[0].present = true;
    font.glyphs[0].width = static_cast<int>(std::lround(static_cast<double>(face->glyph->linearHoriAdvance) / 65536.0 / kOversample));
    font.org_to_cap = top;
    font.org_to_base = 0;
    font.org_to_dec = bottom;

    std::vector<std::uint8_t> chr = qv::tools::write_chr(font);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(chr.data()), static_cast<std::streamsize>(chr.size()));
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    std::cerr << "mkboldchr: " << chr.size() << " bytes, cap " << top << ", descent " << bottom << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mkboldchr: " << e.what() << "\n";
    rc = 1;
  }
  if (face) FT_Done_Face(face);
  if (lib) FT_Done_FreeType(lib);
  return rc;
}
