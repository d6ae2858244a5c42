// Glyph-table generator: writes src/screen/glyph_tables.cpp, the built-in 8 x 8 and 8 x 16
// code page 437 character sets, from the console fonts of the console-data package.
//
// 8 x 16: default8x16.psf.gz, the standard VGA code page 437 set. Its Unicode table is used
// to place every glyph at its code page 437 position (and to check the set).
// 8 x 8: cp865-8x8.psf.gz (no Unicode table). Code page 865 differs from 437 in three
// positions (0x9B, 0x9D, 0xAF); those glyphs are taken from cp850-8x8.psf.gz, where the
// cent sign, the yen sign and the right guillemet stand at 0xBD, 0xBE and 0xAF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

const char USAGE[] =
    "usage: font_gen [font directory] > src/screen/glyph_tables.cpp\n"
    "Writes the built-in 8 x 8 and 8 x 16 code page 437 character sets from the console fonts in\n"
    "the directory (default /usr/share/consolefonts, from the console-data package).\n";

// Unicode of each code page 437 character; 0 for the blank glyph at 0.
const uint16_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020,
    0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B,
    0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036,
    0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041,
    0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C,
    0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062,
    0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D,
    0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078,
    0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1,
    0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5,
    0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1,
    0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F,
    0x00B2, 0x25A0, 0x00A0};

struct Psf {
  int height = 0;
  std::vector<uint8_t> glyphs;                 // 256 * height bytes, one byte a row
  std::vector<std::vector<uint32_t>> unicode;  // per glyph, when the font has a table
};

std::vector<uint8_t> read_gzip(const std::string& path) {
  std::string cmd = "gzip -dc '" + path + "' 2>/dev/null";  // main names what is missing
  FILE* f = popen(cmd.c_str(), "r");
  std::vector<uint8_t> data;
  if (!f) return data;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  pclose(f);
  return data;
}

// Version-1 console font: magic 0x36 0x04, mode, height; 256 (or 512) glyphs, then an
// optional Unicode table of 16-bit entries, each glyph's list ended by 0xFFFF.
bool load_psf1(const std::string& path, Psf* font) {
  std::vector<uint8_t> d = read_gzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
  int mode = d[2];
  font->height = d[3];
  int count = (mode & 1) ? 512 : 256;
  size_t glyph_bytes = size_t(count) * font->height;
  if (d.size() < 4 + glyph_bytes) return false;
  font->glyphs.assign(d.begin() + 4, d.begin() + 4 + 256 * font->height);
  if (mode & 2) {
    font->unicode.assign(count, {});
    size_t p = 4 + glyph_bytes;
    for (int g = 0; g < count && p + 1 < d.size(); ++g) {
      for (; p + 1 < d.size(); p += 2) {
        uint32_t u = d[p] | (d[p + 1] << 8);
        if (u == 0xFFFF) { p += 2; break; }
        if (u != 0xFFFE) font->unicode[g].push_back(u);
      }
    }
  }
  return true;
}

int glyph_of(const Psf& font, uint32_t u) {
  for (size_t g = 0; g < font.unicode.size() && g < 256; ++g)
    for (uint32_t v : font.unicode[g])
      if (v == u) return int(g);
  return -1;
}

void emit_table(const char* name, const std::vector<uint8_t>& rows, int height) {
  std::printf("const uint8_t %s[256 * %d] = {\n", name, height * 8);
  for (int c = 0; c < 256; ++c) {
    std::printf("    ");
    for (int r = 0; r < height; ++r)
      std::printf("R(0x%02X)%s", rows[c * height + r], r + 1 < height ? "," : "");
    std::printf(",  // 0x%02X\n", c);
  }
  std::printf("};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  std::string dir = argc > 1 ? argv[1] : "/usr/share/consolefonts";
  Psf vga16, cp865, cp850;
  if (!load_psf1(dir + "/default8x16.psf.gz", &vga16) || vga16.height != 16 ||
      !load_psf1(dir + "/cp865-8x8.psf.gz", &cp865) || cp865.height != 8 ||
      !load_psf1(dir + "/cp850-8x8.psf.gz", &cp850) || cp850.height != 8) {
    std::fprintf(stderr, "font_gen: cannot read the console fonts in %s (package console-data)\n",
                 dir.c_str());
    return 1;
  }
  // 8 x 16: every code page 437 character from its Unicode entry; code 0 stays blank.
  std::vector<uint8_t> rows16(256 * 16, 0);
  int misplaced = 0;
  for (int c = 1; c < 256; ++c) {
    int g = glyph_of(vga16, cp437[c]);
    if (g < 0) {
      std::fprintf(stderr, "font_gen: U+%04X (code %d) missing from the 8x16 set\n", cp437[c], c);
      return 1;
    }
    if (g != c) ++misplaced;
    for (int r = 0; r < 16; ++r) rows16[c * 16 + r] = vga16.glyphs[g * 16 + r];
  }
  // 8 x 8: code page 865 with its three differences from 437 fixed.
  std::vector<uint8_t> rows8(cp865.glyphs.begin(), cp865.glyphs.end());
  const int fixes[][2] = {{0x9B, 0xBD}, {0x9D, 0xBE}, {0xAF, 0xAF}};  // 437 code, 850 code
  for (auto& f : fixes)
    for (int r = 0; r < 8; ++r) rows8[f[0] * 8 + r] = cp850.glyphs[f[1] * 8 + r];
  for (int r = 0; r < 8; ++r) rows8[r] = 0;

  std::printf(
      "// Built-in glyph tables: the 8 x 8 and 8 x 16 code page 437 character sets, one byte a\n"
      "// pixel (0 or 255), 8 bytes a row. Generated by tools/font_gen.cpp from the console\n"
      "// fonts default8x16, cp865-8x8 and cp850-8x8; do not edit by hand.\n"
      "#include \"screen/screen.h\"\n\n"
      "#define P(b, i) (((b) >> (7 - (i))) & 1 ? 255 : 0)\n"
      "#define R(b) P(b, 0), P(b, 1), P(b, 2), P(b, 3), P(b, 4), P(b, 5), P(b, 6), P(b, 7)\n\n");
  emit_table("glyphs_8x8", rows8, 8);
  emit_table("glyphs_8x16", rows16, 16);
  std::fprintf(stderr, "font_gen: done (%d glyphs of the 8x16 set moved to their position)\n",
               misplaced);
  return 0;
}
