// The hand-over file between a chaining program and the one it starts, as bytes: the
// screen state written by the sender, and its strictly checked reading and restoring on
// the receiving side. Shared by run/chain.cpp and its tests only.
//
// Layout (32-bit little-endian signed integers):
//   512, n, n bytes of working directory,
//   the screen block: 256 mode [258 columns rows] | 257 mode width height,
//                     [259 font], 260 page pixels record (each page, write page last),
//                     261 write-page display-page, [262 256 colours], 511,
//   0 (no shared variables follow).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RtImage;  // screen/screen.h

constexpr int32_t CHAIN_TAG_SCREEN = 256;  // mode of a screen whose page 0 is in low memory
constexpr int32_t CHAIN_TAG_IMAGE = 257;   // mode, width, height of a screen made of an image
constexpr int32_t CHAIN_TAG_TEXT = 258;    // columns, rows of a text screen
constexpr int32_t CHAIN_TAG_FONT = 259;    // built-in font of the write page
constexpr int32_t CHAIN_TAG_PAGE = 260;    // page number, pixel memory, image record
constexpr int32_t CHAIN_TAG_PAGES = 261;   // write page, display page
constexpr int32_t CHAIN_TAG_PALETTE = 262; // 256 colours of the write page
constexpr int32_t CHAIN_TAG_END = 511;
constexpr size_t CHAIN_RECORD_SIZE = 176;
// Page numbers above this are refused: each one would grow the page table to its size.
constexpr int32_t CHAIN_MAX_PAGE = 65535;

struct ChainPage {
  int32_t number;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, CHAIN_RECORD_SIZE> record;
};

struct ChainHandover {
  std::string directory;
  int32_t screen_tag = 0;            // CHAIN_TAG_SCREEN or CHAIN_TAG_IMAGE
  int32_t mode = 0;
  int32_t columns = 0, rows = 0;     // CHAIN_TAG_TEXT (0: absent)
  int32_t width = 0, height = 0;     // CHAIN_TAG_IMAGE
  int32_t font = -1;                 // CHAIN_TAG_FONT (-1: absent)
  std::vector<ChainPage> pages;
  int32_t write_page = 0, display_page = 0;
  bool has_palette = false;
  std::array<uint32_t, 256> palette{};
};

// The hand-over file of the current screen with `directory` as the working directory.
std::vector<uint8_t> chain_encode(const std::string& directory);

// Reads a hand-over file. Returns 0 and fills `out`, or the error number that refuses it:
// 62 when an entry runs past the end of the bytes (a truncated file, a directory or page
// larger than what is left), 5 when tags are out of order or a value could not be restored
// (unknown mode, a page record whose size or type differs from the page, a cursor or view
// outside the page, a font that is not built in). Never reads outside [bytes, bytes + size).
int chain_decode(const uint8_t* bytes, size_t size, ChainHandover& out);

// Restores the screen of a decoded hand-over (not the directory): mode, pages with their
// pixels and records, font, write and display pages, palette. Errors are raised as the
// screen statements raise them; it stops at the first.
void chain_apply(const ChainHandover& handover);

// The 176-byte record of an image; pointer fields and gaps are written as zero.
void chain_record_encode(const RtImage& image, uint8_t* record);
// Copies a record over an image, keeping the image's own lock, pixels, palette, flags and
// geometry, and its own font when the record's is a loaded one (32 and up).
void chain_record_apply(const uint8_t* record, RtImage& image);
