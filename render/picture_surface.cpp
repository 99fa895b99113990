#include "render/picture_surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cwchar>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selvarin {

namespace {

// Bit 24 is never set in a stored pixel: the flood fill marks the pixels it
// has reached with it until it gives them their final colour.
constexpr Rgb kReachedMark = 0x01000000u;

// round(t * a / d) for 0 <= t, a <= d < 2^32, ties rounded up. t * a stays
// below 2^64, so the quotient and remainder are exact in 64 bits.
constexpr std::uint64_t rounded_quotient(std::uint64_t t, std::uint64_t a, std::uint64_t d) {
  const std::uint64_t p = t * a;
  const std::uint64_t q = p / d;
  const std::uint64_t r = p % d;
  return q + (2 * r >= d ? 1 : 0);
}

// Sets, or masks with c, the n pixels from p on. The blocks of eight have a
// count the compiler turns into vector stores.
void set_pixels(Rgb* p, std::size_t n, Rgb c) {
  // A long run goes to the C library's wide-character fill, which stores
  // 32-bit values with the widest stores the processor has (the blocks
  // below are of SSE2's 16 bytes).
  constexpr std::size_t kLibraryRun = 64;
  if constexpr (sizeof(wchar_t) == sizeof(Rgb)) {
    if (n >= kLibraryRun) {
      std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(c), n);
      return;
    }
  }
  for (; n >= 8; n -= 8, p += 8) {
    for (int k = 0; k < 8; ++k) p[k] = c;
  }
  for (; n > 0; --n) *p++ = c;
}

// Sets the n >= 1 pixels from p on to c, for the flood fill's runs (about
// sixty pixels on average in the map's fills): 16-byte stores, the last two
// ending at the last pixel and overlapping those before them, so that no
// pixel-by-pixel tail and no library call is taken.
void set_run_pixels(Rgb* p, std::size_t n, Rgb c) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(c));
  auto store = [v](Rgb* at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
  if (n >= 8) {
    Rgb* const last = p + n - 8;
    for (; p < last; p += 8) {
      store(p);
      store(p + 4);
    }
    store(last);
    store(last + 4);
  } else if (n >= 4) {
    store(p);
    store(p + n - 4);
  } else {
    p[0] = c;
    p[n / 2] = c;
    p[n - 1] = c;
  }
#else
  set_pixels(p, n, c);
#endif
}

// Masks the n pixels from p on with c. A long run (the umbra masks whole
// rows of a large picture) is read and written back in the widest vectors
// the processor offers: on x86-64 the loop below is compiled a second time
// for AVX2's 32-byte registers, taken when the processor has them.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define SELVARIN_AVX2_MASK 1
__attribute__((target("avx2"))) void mask_pixels_avx2(Rgb* p, std::size_t n, Rgb c) {
  for (; n >= 8; n -= 8, p += 8) {
    for (int k = 0; k < 8; ++k) p[k] &= c;
  }
  for (; n > 0; --n) *p++ &= c;
}

bool processor_has_avx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

void mask_pixels(Rgb* p, std::size_t n, Rgb c) {
#if defined(SELVARIN_AVX2_MASK)
  constexpr std::size_t kWideRun = 64;
  if (n >= kWideRun && processor_has_avx2()) {
    mask_pixels_avx2(p, n, c);
    return;
  }
#endif
  for (; n >= 8; n -= 8, p += 8) {
    for (int k = 0; k < 8; ++k) p[k] &= c;
  }
  for (; n > 0; --n) *p++ &= c;
}

// The flood fill's row scans. A pixel is closed to the fill when it has the
// border colour or the reached mark. Blocks of eight pixels are tested at
// once, the rest one by one.
constexpr int kBlock = 8;

bool is_closed(Rgb p, Rgb border) { return p == border || p == kReachedMark; }

// Bit k set when pixel p[k] of the block is closed, k = 0 .. 7.
unsigned closed_pixels(const Rgb* p, Rgb border) {
#if defined(__SSE2__)
  const __m128i b = _mm_set1_epi32(static_cast<int>(border));
  const __m128i m = _mm_set1_epi32(static_cast<int>(kReachedMark));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
  const __m128i closed_lo = _mm_or_si128(_mm_cmpeq_epi32(lo, b), _mm_cmpeq_epi32(lo, m));
  const __m128i closed_hi = _mm_or_si128(_mm_cmpeq_epi32(hi, b), _mm_cmpeq_epi32(hi, m));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(closed_lo))) |
         static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(closed_hi))) << 4;
#else
  unsigned closed = 0;
  for (int k = 0; k < kBlock; ++k) closed |= (is_closed(p[k], border) ? 1u : 0u) << k;
  return closed;
#endif
}

constexpr unsigned kWholeBlock = (1u << kBlock) - 1;

// The first x of [x, end) whose pixel is closed, or end when there is none
// (x when x >= end).
int first_closed(const Rgb* row, int x, int end, Rgb border) {
  for (; end - x >= kBlock; x += kBlock) {
    const unsigned closed = closed_pixels(row + x, border);
    if (closed != 0) return x + std::countr_zero(closed);
  }
  while (x < end && !is_closed(row[x], border)) ++x;
  return x;
}

// The first x of [x, end) whose pixel is open, or end when there is none
// (x when x >= end). end <= width, the row's length. The last part block
// of the range, when a whole block from it still lies on the row, is
// tested as one block with the pixels from end on left out: the end of
// every span of a fill passes here, and a pixel-by-pixel loop of up to
// seven steps cost a mispredicted branch at most of them.
int first_open(const Rgb* row, int x, int end, int width, Rgb border) {
  for (; end - x >= kBlock; x += kBlock) {
    const unsigned open = ~closed_pixels(row + x, border) & kWholeBlock;
    if (open != 0) return x + std::countr_zero(open);
  }
  if (x >= end) return x;
  if (width - x >= kBlock) {
    const unsigned in_range = (1u << (end - x)) - 1;  // end - x < kBlock
    const unsigned open = ~closed_pixels(row + x, border) & in_range;
    return open != 0 ? x + std::countr_zero(open) : end;
  }
  while (x < end && is_closed(row[x], border)) ++x;
  return x;
}

// The smallest l <= x such that the pixels l .. x - 1 of the row are all
// open (x itself when row[x - 1] is closed or x is 0).
int open_to_the_left(const Rgb* row, int x, Rgb border) {
  for (; x >= kBlock; x -= kBlock) {
    const unsigned closed = closed_pixels(row + x - kBlock, border);
    if (closed != 0) return x - kBlock + std::bit_width(closed);
  }
  while (x > 0 && !is_closed(row[x - 1], border)) --x;
  return x;
}

// Asks the processor to bring the pixels first .. last of a row into its
// cache ahead of their use, one request per 64-byte line, where the compiler
// offers that; a hint only, which never changes a pixel.
void prefetch_pixels(const Rgb* first, const Rgb* last) {
#if defined(__GNUC__) || defined(__clang__)
  constexpr std::ptrdiff_t kLine = 64 / sizeof(Rgb);
  const std::ptrdiff_t count = last - first;
  for (std::ptrdiff_t k = 0; k < count; k += kLine) __builtin_prefetch(first + k, 1);
  __builtin_prefetch(last, 1);
#else
  (void)first;
  (void)last;
#endif
}

// An exact rational abscissa q + r / d with 0 <= r < d < 2^32: where an edge
// of a polygon crosses the centre line of a row of pixels.
struct Crossing {
  std::int64_t q;
  std::uint64_t r;
  std::uint64_t d;
};

bool crosses_before(const Crossing& a, const Crossing& b) {
  if (a.q != b.q) return a.q < b.q;
  return a.r * b.d < b.r * a.d;  // both products below 2^64
}

// A non-horizontal polygon edge, oriented downwards: from (x_top, y_top) to
// (x_top + dx, y_top + dy), dy > 0. It crosses the rows y_top <= y < y_top + dy
// (half open, so a vertex shared by two edges is counted once per row).
struct Edge {
  std::int64_t x_top;
  std::int64_t y_top;
  std::int64_t dx;
  std::int64_t dy;
  std::int64_t first_row;  // first and one past the last row on the surface
  std::int64_t end_row;

  Crossing crossing(std::int64_t y) const {
    // Most edges of a polygon of many short edges (the dark side) cross one
    // row or two, the first at their top vertex: no division there.
    if (y == y_top) return {x_top, 0, static_cast<std::uint64_t>(dy)};
    const std::uint64_t t = static_cast<std::uint64_t>(y - y_top);
    const std::uint64_t a = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    const std::uint64_t d = static_cast<std::uint64_t>(dy);
    const std::uint64_t p = t * a;  // t < dy < 2^32 and a < 2^32
    const std::int64_t whole = static_cast<std::int64_t>(p / d);
    const std::uint64_t part = p % d;
    if (dx >= 0) return {x_top + whole, part, d};
    if (part == 0) return {x_top - whole, 0, d};
    return {x_top - whole - 1, d - part, d};
  }
};

// The edges in the order of their first rows, by counting: linear in the
// edges and the rows they span (a polygon of thousands of short edges, as
// the dark side is, sorted in a tenth of a comparison sort's time). Edges
// of one first row keep their order.
void sort_by_first_row(std::vector<Edge>& edges) {
  if (edges.size() < 2) return;
  std::int64_t lo = edges.front().first_row, hi = lo;
  for (const Edge& e : edges) {
    lo = std::min(lo, e.first_row);
    hi = std::max(hi, e.first_row);
  }
  std::vector<std::size_t> start(static_cast<std::size_t>(hi - lo) + 2, 0);
  for (const Edge& e : edges) ++start[static_cast<std::size_t>(e.first_row - lo) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<Edge> sorted(edges.size());
  for (const Edge& e : edges) sorted[start[static_cast<std::size_t>(e.first_row - lo)]++] = e;
  edges.swap(sorted);
}

// The few crossings of a row (two for a convex polygon), by insertion.
void sort_crossings(std::vector<Crossing>& crossings) {
  for (std::size_t i = 1; i < crossings.size(); ++i) {
    const Crossing c = crossings[i];
    std::size_t j = i;
    for (; j > 0 && crosses_before(c, crossings[j - 1]); --j) crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}

}  // namespace

PictureSurface::PictureSurface(int width, int height) { resize(width, height); }

void PictureSurface::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void PictureSurface::Cls() { std::fill(pixels_.begin(), pixels_.end(), Rgb{0}); }

void PictureSurface::draw_row(std::int64_t y, std::int64_t x_first, std::int64_t x_last,
                              Rgb colour) {
  if (y < 0 || y >= height_) return;
  x_first = std::max<std::int64_t>(x_first, 0);
  x_last = std::min<std::int64_t>(x_last, width_ - 1);
  if (x_first > x_last) return;
  Rgb* const first = pixels_.data() + index_of(x_first, y);
  const std::size_t count = static_cast<std::size_t>(x_last - x_first + 1);
  if (draw_mode_ == DrawMode::mask_pen) {
    mask_pixels(first, count, colour & kColourBits);
  } else {
    set_pixels(first, count, colour & kColourBits);
  }
}

Rgb PictureSurface::Point(int x, int y) const {
  if (!on_surface(x, y)) return kNoPixel;
  return pixels_[index_of(x, y)];
}

namespace {

// Horizontal lines of at least this many steps are drawn as one row (a block
// fill); shorter ones are stepped like every other line.
constexpr std::int64_t kRowLineLength = 16;

// A short line: one whose ends lie at most kShortLineReach pixels apart
// along either axis, as most of the map's lines are (two or three pixels at
// the window's picture sizes). Its pixels, as offsets from its first end,
// come from a table of every such line, always kShortLineReach + 1 of them: a
// line of fewer steps repeats its last pixel, which both draw modes leave as
// if drawn once (the pen colour again, or the same mask again). A middle
// line, of at most kMiddleLineReach pixels along either axis (most of the
// map's lines at 2000 px: seven to ten pixels), comes from a second table
// the same way.
constexpr int kShortLineReach = 3;    // pixels
constexpr int kMiddleLineReach = 10;  // pixels

// The pixels of every line from (0, 0) to (dx, dy), |dx| and |dy| at most
// Reach pixels: Reach + 1 slots each.
template <int Reach>
struct LineTable {
  static constexpr int kSlots = Reach + 1;
  static constexpr int kSide = 2 * Reach + 1;
  struct Pixels {
    std::int8_t x[kSlots];  // pixels right of the first end
    std::int8_t y[kSlots];  // pixels below it
  };
  // Row dy + Reach, column dx + Reach.
  std::array<Pixels, kSide * kSide> lines{};

  static constexpr std::size_t slot_of(int dx, int dy) {
    return static_cast<std::size_t>((dy + Reach) * kSide + dx + Reach);
  }
  // Whether a difference of two coordinates on the surface is within reach.
  static bool within_reach(int delta) {
    return static_cast<unsigned>(delta + Reach) <= 2u * Reach;
  }
};

// The pixels of the line from (0, 0) to (dx, dy) by the rule of Line, from
// the end with the smaller u (x, or y when steep), slot t holding step
// min(t, steps).
template <int Reach>
constexpr typename LineTable<Reach>::Pixels line_pixels(int dx, int dy) {
  const bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  int u0 = 0, v0 = 0;
  int du = steep ? dy : dx, dv = steep ? dx : dy;
  if (du < 0) {
    u0 = du;
    v0 = dv;
    du = -du;
    dv = -dv;
  }
  const int v_step = dv < 0 ? -1 : 1;
  const std::uint64_t a = static_cast<std::uint64_t>(dv < 0 ? -dv : dv);
  typename LineTable<Reach>::Pixels line{};
  for (int t = 0; t < LineTable<Reach>::kSlots; ++t) {
    const int step = t < du ? t : du;
    const int moved =
        du == 0 ? 0 : static_cast<int>(rounded_quotient(static_cast<std::uint64_t>(step), a,
                                                        static_cast<std::uint64_t>(du)));
    const int u = u0 + step, v = v0 + v_step * moved;
    line.x[t] = static_cast<std::int8_t>(steep ? v : u);
    line.y[t] = static_cast<std::int8_t>(steep ? u : v);
  }
  return line;
}

template <int Reach>
constexpr LineTable<Reach> line_table() {
  LineTable<Reach> table{};
  for (int dy = -Reach; dy <= Reach; ++dy) {
    for (int dx = -Reach; dx <= Reach; ++dx) {
      table.lines[LineTable<Reach>::slot_of(dx, dy)] = line_pixels<Reach>(dx, dy);
    }
  }
  return table;
}
constexpr LineTable<kShortLineReach> kShortLines = line_table<kShortLineReach>();
constexpr LineTable<kMiddleLineReach> kMiddleLines = line_table<kMiddleLineReach>();

// Draws the line from first by (dx, dy) from the table, under the mode.
template <int Reach>
void draw_table_line(const LineTable<Reach>& table, Rgb* first, std::ptrdiff_t width, int dx,
                     int dy, Rgb c, bool mask) {
  const auto& line = table.lines[LineTable<Reach>::slot_of(dx, dy)];
  constexpr int kSlots = LineTable<Reach>::kSlots;
  if (mask) {
    for (int t = 0; t < kSlots; ++t) first[line.x[t] + line.y[t] * width] &= c;
  } else {
    for (int t = 0; t < kSlots; ++t) first[line.x[t] + line.y[t] * width] = c;
  }
}

// Clips the steps 0 .. d of a line to the surface: first to the columns
// (rows, when steep) on it, then, v being monotonic in t, by bisection to the
// steps whose v = v0 + v_step * round(t * a / d) lies on it. u_size and
// v_size are the surface's extent along u and v. Sets the first and last
// step on the surface, or returns false when none is.
bool clip_line_steps(std::int64_t u0, std::int64_t v0, std::int64_t v_step, std::uint64_t a,
                     std::uint64_t d, std::int64_t u_size, std::int64_t v_size,
                     std::int64_t& t_first, std::int64_t& t_last) {
  const std::int64_t du = static_cast<std::int64_t>(d);
  auto v_at = [&](std::int64_t t) {
    return v0 + v_step * static_cast<std::int64_t>(
                             rounded_quotient(static_cast<std::uint64_t>(t), a, d));
  };
  t_first = std::max<std::int64_t>(0, -u0);
  t_last = std::min<std::int64_t>(du, u_size - 1 - u0);
  if (t_first > t_last) return false;
  auto before_surface = [&](std::int64_t t) {
    const std::int64_t v = v_at(t);
    return v_step > 0 ? v < 0 : v >= v_size;
  };
  auto after_surface = [&](std::int64_t t) {
    const std::int64_t v = v_at(t);
    return v_step > 0 ? v >= v_size : v < 0;
  };
  if (after_surface(t_first) || before_surface(t_last)) return false;
  if (before_surface(t_first)) {  // smallest t not before the surface
    std::int64_t lo = t_first, hi = t_last;  // before(lo), !before(hi)
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      (before_surface(mid) ? lo : hi) = mid;
    }
    t_first = hi;
  }
  if (after_surface(t_last)) {  // largest t not after the surface
    std::int64_t lo = t_first, hi = t_last;  // !after(lo), after(hi)
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      (after_surface(mid) ? hi : lo) = mid;
    }
    t_last = lo;
  }
  return true;
}

}  // namespace

// The pixels of a line whose two ends lie on the surface, so that every
// step does, and that is longer than a middle line: no clipping. GCC 12
// compiles the selections below to branches; a carry done by arithmetic
// instead made the 2000 px picture's walk slower (its steps form patterns
// the processor guesses well) though random lines of up to 8 pixels faster.
void PictureSurface::draw_line_on_surface(int x1, int y1, int x2, int y2, Rgb colour) {
  const int dx = x2 - x1, dy = y2 - y1;  // within the surface: no overflow
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool steep = ady > adx;
  // Start at the end with the smaller u (x, or y when steep).
  const bool reverse = steep ? dy < 0 : dx < 0;
  const int xs = reverse ? x2 : x1, ys = reverse ? y2 : y1;
  const int minor_delta = steep ? (reverse ? -dx : dx) : (reverse ? -dy : dy);
  const std::uint32_t d = static_cast<std::uint32_t>(steep ? ady : adx);
  const std::uint32_t a = static_cast<std::uint32_t>(steep ? adx : ady);
  const std::ptrdiff_t width = width_;
  const std::ptrdiff_t u_stride = steep ? width : 1;
  const std::ptrdiff_t v_unit = steep ? 1 : width;
  const std::ptrdiff_t v_stride = minor_delta < 0 ? -v_unit : v_unit;
  Rgb* pixel = pixels_.data() + index_of(xs, ys);
  const Rgb c = colour & kColourBits;
  // As in draw_line: the remainder e of 2 t a + d modulo 2 d, a carry when it
  // reaches 2 d; here 2 d < 2^32.
  const std::uint32_t two_a = 2 * a, two_d = 2 * d;
  auto step = [&](auto apply) {
    std::uint32_t e = d;
    for (std::uint32_t t = 0;; ++t) {
      apply(*pixel);
      if (t == d) break;
      e += two_a;
      const bool carry = e >= two_d;
      e -= carry ? two_d : 0;
      pixel += u_stride + (carry ? v_stride : 0);
    }
  };
  if (draw_mode_ == DrawMode::mask_pen) {
    step([c](Rgb& p) { p &= c; });
  } else {
    step([c](Rgb& p) { p = c; });
  }
}

// A short line whose two ends lie on the surface, from the table: no branch
// on its slope, its direction or its length, which change at random from one
// line of the map to the next. A branch there that the processor guesses
// wrong costs more than the line: the work it had begun on the next points
// of the map, whose projection takes long, is thrown away and begun again.
void PictureSurface::draw_short_line(int x1, int y1, int dx, int dy, Rgb colour) {
  draw_table_line(kShortLines, pixels_.data() + index_of(x1, y1), width_, dx, dy,
                  colour & kColourBits, draw_mode_ == DrawMode::mask_pen);
}

// The same for a middle line, from its own table.
void PictureSurface::draw_middle_line(int x1, int y1, int dx, int dy, Rgb colour) {
  draw_table_line(kMiddleLines, pixels_.data() + index_of(x1, y1), width_, dx, dy,
                  colour & kColourBits, draw_mode_ == DrawMode::mask_pen);
}

void PictureSurface::draw_line(int x1, int y1, int x2, int y2, Rgb colour) {
  if (on_surface(x1, y1) && on_surface(x2, y2)) {
    const int dx = x2 - x1, dy = y2 - y1;  // within the surface: no overflow
    if (LineTable<kShortLineReach>::within_reach(dx) &&
        LineTable<kShortLineReach>::within_reach(dy)) {
      draw_short_line(x1, y1, dx, dy, colour);
      return;
    }
    if (LineTable<kMiddleLineReach>::within_reach(dx) &&
        LineTable<kMiddleLineReach>::within_reach(dy)) {
      draw_middle_line(x1, y1, dx, dy, colour);
      return;
    }
    if (y1 != y2 || std::abs(dx) < kRowLineLength) {
      draw_line_on_surface(x1, y1, x2, y2, colour);
      return;
    }
  }
  std::int64_t dx = std::int64_t{x2} - x1;
  std::int64_t dy = std::int64_t{y2} - y1;
  const bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  // Work along the major axis u, the minor axis v; start at the end with the
  // smaller u, so a line and its reverse cover the same pixels.
  std::int64_t u0 = steep ? y1 : x1;
  std::int64_t v0 = steep ? x1 : y1;
  std::int64_t du = steep ? dy : dx;
  std::int64_t dv = steep ? dx : dy;
  if (du < 0) {
    u0 += du;
    v0 += dv;
    du = -du;
    dv = -dv;
  }
  if (du == 0) {  // a point
    draw_pixel(x1, y1, colour);
    return;
  }
  if (dv == 0 && !steep && du >= kRowLineLength) {  // a long horizontal line: one row
    draw_row(v0, u0, u0 + du, colour);
    return;
  }
  const std::int64_t v_step = dv < 0 ? -1 : 1;
  const std::uint64_t a = static_cast<std::uint64_t>(dv < 0 ? -dv : dv);
  const std::uint64_t d = static_cast<std::uint64_t>(du);

  std::int64_t t_first = 0;
  std::int64_t t_last = du;
  // A line whose two ends lie on the surface lies on it all along: u and v
  // run monotonically from one end to the other.
  if (!on_surface(x1, y1) || !on_surface(x2, y2)) {
    const std::int64_t u_size = steep ? height_ : width_;
    const std::int64_t v_size = steep ? width_ : height_;
    if (!clip_line_steps(u0, v0, v_step, a, d, u_size, v_size, t_first, t_last)) return;
  }

  // Every step from t_first to t_last lies on the surface. The minor offset
  // at step t is round(t * a / d) = floor((2 t a + d) / 2d); step by step it
  // grows by one whenever the remainder e of 2 t a + d modulo 2d, which grows
  // by 2a (at most 2d, so at most one carry), reaches 2d. The exact state at
  // t_first: t_first * a = q * d + r.
  const std::uint64_t t0 = static_cast<std::uint64_t>(t_first);
  const std::uint64_t q = t0 == 0 ? 0 : t0 * a / d;
  const std::uint64_t r = t0 == 0 ? 0 : t0 * a % d;
  const std::uint64_t minor_first = q + (2 * r >= d ? 1 : 0);
  const std::uint64_t e_first = 2 * r + d - (2 * r >= d ? 2 * d : 0);  // below 2d
  const std::int64_t width = width_;
  const std::int64_t u_stride = steep ? width : 1;  // index from one u to the next
  const std::int64_t v_stride = (steep ? 1 : width) * v_step;  // one minor step
  const std::int64_t first_index = (u0 + t_first) * u_stride + v0 * (steep ? 1 : width) +
                                   static_cast<std::int64_t>(minor_first) * v_stride;
  Rgb* pixel = pixels_.data() + first_index;
  const std::int64_t steps = t_last - t_first;
  auto step = [&](auto apply) {
    std::uint64_t e = e_first;
    for (std::int64_t t = 0;; ++t) {
      apply(*pixel);
      if (t == steps) break;
      pixel += u_stride;
      e += 2 * a;
      if (e >= 2 * d) {
        e -= 2 * d;
        pixel += v_stride;
      }
    }
  };
  const Rgb c = colour & kColourBits;
  if (draw_mode_ == DrawMode::mask_pen) {
    step([c](Rgb& p) { p &= c; });
  } else {
    step([c](Rgb& p) { p = c; });
  }
}

void PictureSurface::Line(int x1, int y1, int x2, int y2) { Line(x1, y1, x2, y2, fore_color_); }

void PictureSurface::LineTo(int x2, int y2) { Line(current_x_, current_y_, x2, y2, fore_color_); }

void PictureSurface::Polygon(const PolygonPoint* points, int count) {
  if (points == nullptr || count < 1) return;

  // Fill: an edge table sorted by first row and a list of the edges active
  // on the current row, so the cost is the edges' count (log) plus the rows
  // and pixels covered, not rows times edges.
  std::vector<Edge> edges;
  edges.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    PolygonPoint a = points[i];
    PolygonPoint b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    Edge e{a.x, a.y, std::int64_t{b.x} - a.x, std::int64_t{b.y} - a.y, 0, 0};
    e.first_row = std::max<std::int64_t>(a.y, 0);
    e.end_row = std::min<std::int64_t>(b.y, height_);
    if (e.first_row < e.end_row) edges.push_back(e);
  }
  sort_by_first_row(edges);

  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  std::int64_t y = edges.empty() ? 0 : edges.front().first_row;
  while (next < edges.size() || !active.empty()) {
    if (active.empty()) y = std::max(y, edges[next].first_row);
    while (next < edges.size() && edges[next].first_row == y) active.push_back(&edges[next++]);
    crossings.clear();
    for (const Edge* e : active) crossings.push_back(e->crossing(y));
    sort_crossings(crossings);
    // Alternate rule: the pixel centres from each odd crossing to the next,
    // both ends included. The half-open rows make the count even.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const Crossing& left = crossings[i];
      const Crossing& right = crossings[i + 1];
      draw_row(y, left.q + (left.r > 0 ? 1 : 0), right.q, fill_color_);
    }
    ++y;
    std::erase_if(active, [y](const Edge* e) { return e->end_row <= y; });
  }

  // Outline: the pen's line along every edge, the closing one included.
  for (int i = 0; i < count; ++i) {
    const PolygonPoint a = points[i];
    const PolygonPoint b = points[(i + 1) % count];
    draw_line(a.x, a.y, b.x, b.y, fore_color_);
  }
}

void PictureSurface::FloodFill(int x, int y, Rgb border) {
  if (!on_surface(x, y)) return;
  border &= kColourBits;
  const Rgb fill = fill_color_ & kColourBits;
  // When the fill colour is the border colour a painted pixel stops the fill
  // by itself. Otherwise it would still look fillable, so the pixels reached
  // are marked first and the recorded runs painted at the end.
  const bool paint_directly = fill == border;
  const Rgb paint = paint_directly ? fill : kReachedMark;
  struct Run {
    int y, x_first, x_last;
  };
  std::vector<Run> runs;

  auto paint_run = [&](int py, int x_first, int x_last) {
    set_run_pixels(pixels_.data() + index_of(x_first, py),
               static_cast<std::size_t>(x_last - x_first + 1), paint);
    if (!paint_directly) runs.push_back({py, x_first, x_last});
  };
  if (is_closed(pixels_[index_of(x, y)], border)) return;

  // Span fill: each entry is a run [x1, x2] of row y already known to lie
  // next to painted pixels of row y - dy; the row is scanned along the run
  // and beyond its ends, and the open runs found seed the rows above and
  // below. Every pixel is painted once and read a bounded number of times.
  struct Span {
    int x1, x2, y, dy;
  };
  std::vector<Span> stack;
  // The rows ahead of the fill whose pixels are fetched, and how far beyond
  // the run on either side, pixels: the next rows' runs reach a little
  // further as a region widens, and the scans read a block past each end.
  // The fill waits on memory at 2000 px: fetching only the run of the row
  // two ahead took a fifth longer.
  constexpr int kRowsAhead[] = {2, 6};
  constexpr int kFetchBeyondRun = 32;
  stack.push_back({x, x, y, 1});
  stack.push_back({x, x, y - 1, -1});
  while (!stack.empty()) {
    Span s = stack.back();
    stack.pop_back();
    if (s.y < 0 || s.y >= height_) continue;
    const Rgb* row = pixels_.data() + index_of(0, s.y);
    // The span lies on the surface: 0 <= s.x1 <= s.x2 < width_.
    int x1 = s.x1;
    int left = x1;
    if (!is_closed(row[x1], border)) {
      left = open_to_the_left(row, x1, border);
      if (left < x1) {
        paint_run(s.y, left, x1 - 1);
        stack.push_back({left, x1 - 1, s.y - s.dy, -s.dy});
      }
    }
    while (x1 <= s.x2) {
      const int run_start = x1;
      x1 = first_closed(row, x1, width_, border);
      if (x1 > run_start) paint_run(s.y, run_start, x1 - 1);
      if (x1 > left) {
        stack.push_back({left, x1 - 1, s.y + s.dy, s.dy});
        // The fill goes on in this direction: the next rows' pixels come from
        // memory while this one is still scanned (a large picture does not
        // stay in the cache).
        const int fetch_first = std::max(left - kFetchBeyondRun, 0);
        const int fetch_last = std::min(x1 - 1 + kFetchBeyondRun, width_ - 1);
        for (const int ahead : kRowsAhead) {
          const int py = s.y + ahead * s.dy;
          if (py < 0 || py >= height_) continue;
          const Rgb* next_row = pixels_.data() + index_of(0, py);
          prefetch_pixels(next_row + fetch_first, next_row + fetch_last);
        }
      }
      if (x1 - 1 > s.x2) stack.push_back({s.x2 + 1, x1 - 1, s.y - s.dy, -s.dy});
      ++x1;
      x1 = first_open(row, x1, s.x2, width_, border);
      left = x1;
    }
  }

  for (const Run& run : runs) {
    set_pixels(pixels_.data() + index_of(run.x_first, run.y),
               static_cast<std::size_t>(run.x_last - run.x_first + 1), fill);
  }
}

}  // namespace selvarin
