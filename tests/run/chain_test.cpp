// The chain hand-over: the marker on the command line, the screen carried through the
// hand-over file and restored in the next program, and files that are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "files/files.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "platform/platform.h"
#include "run/chain.h"
#include "run/chain_format.h"
#include "run/program.h"
#include "screen/draw.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"
#include "support/fake_platform.h"
#include "support/take_error.h"

namespace fs = std::filesystem;

namespace {

const std::string MARKER = CHAIN_MARKER;

// Builds an argv of a program name plus one argument that holds the whole line. An empty line
// passes only the program name (argc 1), so the command line comes out empty rather than as one
// blank argument.
void set_line(const std::string& text) {
  char program[] = "howl";
  char* argv[] = {program, const_cast<char*>(text.c_str()), nullptr};
  set_command_line(text.empty() ? 1 : 2, argv);
}


// Every test and every screen setup starts from the runtime's reset state, so pages, palette and
// files from an earlier case cannot leak into what is encoded or compared.
void fresh_runtime() {
  runtime_reset();
}

void print(const std::string& s) { print_text(string_literal(s.c_str()), 1); }
// Passes just the active and visual page numbers, flagged by SCREEN_ACTIVE | SCREEN_VISUAL; the
// other arguments stay zero and unflagged.
void active_visual(int32_t active, int32_t visual) { SCREEN(0, 0, active, visual, 0, SCREEN_ACTIVE | SCREEN_VISUAL); }

// Reads the whole file as bytes; a missing file yields an empty vector because the stream simply
// fails.
std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Truncates any existing file, so the hand-over file holds exactly these bytes and nothing left
// over from before.
void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Screens a chaining program may hand over.
struct ScreenSetup {
  const char* name;
  std::function<void()> build;
};
// The senders' screens are a graphics mode with a second page and a changed palette, text modes of
// 40 x 25 and 80 x 50 with several pages and a print view, SCREEN 13, and a 32-bit image used as
// the screen. Each must survive encode, receive and re-encode.
const ScreenSetup SETUPS[] = {
    {"screen 12, text, palette and a second page",
     [] {
       SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
       COLOR(14, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
       LOCATE(5, 10, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
       print("Howl in the Hollow");
       PALETTE(1, 0x2A0015, PALETTE_ENTRY);
       PALETTE(14, 0x3F3F00, PALETTE_ENTRY);
       active_visual(1, 0);
       COLOR(3, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
       LOCATE(20, 30, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
       print("second page");
       pixel_write(600, 10, 9);
     }},
    {"text 40 x 25, written on page 2, showing page 1",
     [] {
       WIDTH(0, 40, 25, WIDTH_COLUMNS | WIDTH_ROWS);
       COLOR(12, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
       print("top line");
       active_visual(1, 1);
       print("page one");
       active_visual(2, 1);
       COLOR(26, 4, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
       VIEW_PRINT(2, 20, VIEW_PRINT_LINES);
       LOCATE(3, 7, 1, 0, 0, LOCATE_ROW | LOCATE_COLUMN | LOCATE_CURSOR);
       print("page two");
     }},
    {"text 80 x 50", [] {
       WIDTH(0, 80, 50, WIDTH_COLUMNS | WIDTH_ROWS);
       LOCATE(49, 70, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
       print("low");
     }},
    {"screen 13 in low memory",
     [] {
       SCREEN(13, 0, 0, 0, 0, SCREEN_MODE);
       PALETTE(200, 0x102030, PALETTE_ENTRY);
       pixel_write(10, 10, 200);
       COLOR(200, 0, 0, COLOR_FOREGROUND);
       print("thirteen");
     }},
    {"32-bit image made the screen",
     [] {
       SCREEN(image_create(320, 200, 32, IMAGE_MODE_GIVEN), 0, 0, 0, 0, SCREEN_MODE);
       COLOR(0xFFFF8000u, 0xFF000040u, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
       print("true colour");
       pixel_write(5, 150, 0x80FF00FFu);
     }},
};

// What a page holds, copied so that it outlives the screen.
struct PageCopy {
  int32_t number;
  // The whole image record is copied by value, so its pointer fields still hold the old addresses;
  // expect_same_screen compares named value fields only, never those.
  RtImage image;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
};
struct ScreenCopy {
  std::vector<PageCopy> pages;
  int32_t write_page_number = -1, display_page_number = -1;
};

// Maps a page slot back to its page number by a linear scan of the page table, giving -1 when no
// page uses the slot.
int32_t page_number_of(int32_t slot) {
  for (int32_t p = 0; p < page_count(); ++p)
    if (page_table_slot(p) == slot) return p;
  return -1;
}

// Snapshots every page that has a slot. The pixel bytes are width * height * bytes_per_pixel, e.g.
// 64 * 32 * 1 = 2048 for a small SCREEN 13 page. The palette, when there is one, is taken as 256
// 32-bit entries.
ScreenCopy copy_screen() {
  ScreenCopy c;
  for (int32_t p = 0; p < page_count(); ++p) {
    int32_t s = page_table_slot(p);
    // Slot 0 means no page, so such numbers are skipped and the copy lists only existing pages, in
    // page order.
    if (!s) continue;
    const RtImage* im = image_slot(s);
    PageCopy page{p, *im, {}, {}};
    size_t n = size_t(im->width) * im->height * im->bytes_per_pixel;
    page.pixels.assign(im->pixels, im->pixels + n);
    if (im->palette) page.palette.assign(im->palette, im->palette + 256);
    c.pages.push_back(std::move(page));
  }
  c.write_page_number = page_number_of(write_page_slot);
  c.display_page_number = page_number_of(display_page_slot());
  return c;
}

// Every value of the pages (not where their memory lies).
void expect_same_screen(const ScreenCopy& a, const ScreenCopy& b) {
  // ASSERT returns from this helper on a page-count mismatch, so the element loop below never
  // indexes past the shorter list.
  ASSERT_EQ(a.pages.size(), b.pages.size());
  EXPECT_EQ(a.write_page_number, b.write_page_number);
  EXPECT_EQ(a.display_page_number, b.display_page_number);
  for (size_t i = 0; i < a.pages.size(); ++i) {
    const PageCopy& x = a.pages[i];
    const PageCopy& y = b.pages[i];
    SCOPED_TRACE("page " + std::to_string(x.number));
    EXPECT_EQ(x.number, y.number);
    // Pixels and palettes are compared as whole vectors; a page without a palette matches only
    // another page without one.
    EXPECT_TRUE(x.pixels == y.pixels);
    EXPECT_TRUE(x.palette == y.palette);
    const RtImage& p = x.image;
    const RtImage& q = y.image;
// Compares each named image field and adds the field name to any failure. Pointer fields such as
// pixels, palette and mem_lock are not in the list, since their addresses differ between
// allocations.
#define SAME(f) EXPECT_EQ(p.f, q.f) << #f
    SAME(valid); SAME(is_text); SAME(is_console); SAME(width); SAME(height);
    SAME(bytes_per_pixel); SAME(bits_per_pixel); SAME(color_mask); SAME(mode);
    SAME(fore_color); SAME(back_color); SAME(draw_color); SAME(font);
    SAME(view_top_row); SAME(view_bottom_row); SAME(cursor_col); SAME(cursor_row);
    SAME(cursor_visible); SAME(cursor_first_line); SAME(cursor_last_line); SAME(flags);
    SAME(transparent_color); SAME(blend_off); SAME(cursor_held); SAME(print_mode);
    SAME(view_x1); SAME(view_y1); SAME(view_x2); SAME(view_y2); SAME(view_offset_x);
    SAME(view_offset_y); SAME(gfx_x); SAME(gfx_y); SAME(view_state); SAME(scale_x);
    SAME(scale_y); SAME(scale_offset_x); SAME(scale_offset_y); SAME(window_x1);
    SAME(window_y1); SAME(window_x2); SAME(window_y2); SAME(draw_angle); SAME(draw_scale);
#undef SAME
  }
}

// A scratch temporary directory (TMPDIR while the test runs) and a working directory to
// hand over; the working directory is put back afterwards.
class ChainFiles : public ::testing::Test {
 protected:
  // Makes a fresh directory for each test, holding tmp and a working directory whose name contains
  // a space. It points TMPDIR at tmp so hand-over files land there, and records the current
  // directory for TearDown.
  void SetUp() override {
    fresh_runtime();
    char pattern[] = "/tmp/chain_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer in place and returns that buffer, which is copied
    // into root_ at once.
    root_ = mkdtemp(pattern);
    tmp_ = root_ / "tmp";
    work_ = root_ / "work dir";
    fs::create_directories(tmp_);
    fs::create_directories(work_);
    old_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp_.c_str(), 1);
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    // The directory is restored first: a receive may have changed into work_, which remove_all is
    // about to delete.
    fs::current_path(old_cwd_);
    // An empty saved value stands for TMPDIR not having been set.
    if (old_tmpdir_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    fs::remove_all(root_);
    flags_reset();
  }
  // Leaves `bytes` as hand-over file chain123.tmp and starts "a program" with `args`.
  void hand_over(const std::vector<uint8_t>& bytes, const std::string& args = "") {
    // The file name has three digits after chain, the form chain_receive accepts.
    write_file(tmp_ / "chain123.tmp", bytes);
    // The marker and file name always come last, after any ordinary arguments, since only a
    // trailing marker counts.
    set_line((args.empty() ? "" : args + " ") + MARKER + "chain123.tmp");
  }
  fs::path root_, tmp_, work_, old_cwd_;
  std::string old_tmpdir_;
};

TEST(ChainMarker, OnlyTheMarkerAndAFileNameAtTheEndCount) {
  // The marker plus chain123.tmp is 32 characters. The cases shorten it, break the .tmp ending,
  // misspell chain, put text after it, or add a character past .tmp.
  const std::string marker = MARKER + "chain123.tmp";
  struct Case {
    std::string line;
    bool present;
  } cases[] = {
      {"", false},
      {marker, true},
      {"a b " + marker, true},
      {marker.substr(1), false},                              // 31 characters ending in ".tmp"
      {std::string("x").append(marker, 0, 31) + "x", false},  // not ending in ".tmp"
      {MARKER + "chaim123.tmp", false},
      {marker + " more", false},                              // the marker not at the end
      {MARKER + "chain12.tmpx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chain_marker_present(c.line), c.present) << c.line;
    // Present cases stop here because this plain test writes no hand-over file; receiving is
    // checked under ChainFiles.
    if (c.present) continue;
    set_line(c.line);
    // With no valid marker, receiving must do nothing: the line stays whole and no error is
    // raised.
    chain_receive();
    EXPECT_EQ(command_line(), c.line);  // left alone
    EXPECT_EQ(take_error(), 0) << c.line;
  }
}

TEST_F(ChainFiles, TheReceiverGetsTheSendersScreenAndDirectory) {
  for (const ScreenSetup& setup : SETUPS) {
    SCOPED_TRACE(setup.name);
    // Each setup is built on a reset runtime and encoded with work_ as the directory to hand over.
    fresh_runtime();
    setup.build();
    ASSERT_EQ(take_error(), 0);
    const ScreenCopy sent = copy_screen();
    const std::vector<uint8_t> bytes = chain_encode(work_.string());

    // The runtime is reset again, so the receiver starts from its own default screen, as a newly
    // started program would.
    fresh_runtime();
    hand_over(bytes, "a b");
    chain_receive();
    ASSERT_EQ(take_error(), 0);
    expect_same_screen(sent, copy_screen());
    // Re-encoding after receiving must give the very same bytes, which checks the whole round
    // trip, directory included.
    EXPECT_EQ(chain_encode(work_.string()), bytes);  // and it would hand over the same
    EXPECT_EQ(command_line(), "a b");
    EXPECT_FALSE(fs::exists(tmp_ / "chain123.tmp"));
    EXPECT_EQ(fs::current_path(), work_);
    // The receive changed into work_; going back keeps the next setup's directory check
    // meaningful.
    fs::current_path(old_cwd_);
  }
}

TEST_F(ChainFiles, TheMarkerAloneLeavesAnEmptyCommandLine) {
  hand_over(chain_encode(work_.string()));
  chain_receive();
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(command_line(), "");
}

// A file that is missing or refused: its error is pending, the marker is gone, and the
// screen, the directory and the file are as they were.
TEST_F(ChainFiles, AFileThatCannotBeTakenOverChangesNothing) {
  // The good file comes from the first setup, while the receiver's screen holds different text, so
  // a partial take-over would show up in the comparison.
  SETUPS[0].build();
  std::vector<uint8_t> good = chain_encode(work_.string());
  fresh_runtime();
  print("receiver's own");
  const ScreenCopy before = copy_screen();
  // The screen block starts after 512, the directory length and the directory.
  const size_t screen_at = 8 + work_.string().size();
  // Copies the good file and overwrites four bytes at `at` with v, low byte first.
  auto patched = [&](size_t at, int32_t v) {
    std::vector<uint8_t> f = good;
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    return f;
  };
  // Guards the offsets used below: this setup's screen block starts with the image tag, and in the
  // image() layout its fourth 4-byte word (screen_at + 12) is the height.
  ASSERT_EQ(good[screen_at], CHAIN_TAG_IMAGE & 255);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // empty: no file
    int error;
  } cases[] = {
      {"missing", {}, 53},
      {"truncated in the last page", {good.begin(), good.end() - 1000}, 62},
      {"pages larger than the file", patched(screen_at + 12, 65535), 62},
      {"directory length beyond the file", patched(4, int32_t(good.size())), 62},
      {"a tag out of order", patched(screen_at, CHAIN_TAG_FONT), 5},
      {"empty", {}, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed first, so the missing case really has none and each other case writes
    // its own bytes, including a zero-length file for the empty case.
    fs::remove(tmp_ / "chain123.tmp");
    const bool missing = c.error == 53;
    // A missing file gets the marker with nothing written; every other case goes through
    // hand_over.
    if (missing) set_line("x " + MARKER + "chain123.tmp");
    else hand_over(c.bytes, "x");
    chain_receive();
    EXPECT_EQ(take_error(), c.error);
    EXPECT_EQ(command_line(), "x");
    expect_same_screen(before, copy_screen());
    EXPECT_EQ(fs::current_path(), old_cwd_);
    // Refused files stay in place; only the missing one is absent.
    EXPECT_EQ(fs::exists(tmp_ / "chain123.tmp"), !missing);  // never made, never deleted
    // FREEFILE returning 1 shows that the failed receive holds no file number.
    EXPECT_EQ(FREEFILE(), 1);                                 // and not left open
  }
}

// The three characters after "chain" must be digits: a name with a wildcard or a slash
// there names no hand-over file and deletes nothing.
TEST_F(ChainFiles, OnlyDigitsNameAHandOverFile) {
  // Both names exist with valid contents, so only the name check can explain the refusal.
  const std::vector<uint8_t> good = chain_encode(work_.string());
  write_file(tmp_ / "chain1?3.tmp", good);
  write_file(tmp_ / "chain123.tmp", good);
  set_line(MARKER + "chain1?3.tmp");
  chain_receive();
  EXPECT_EQ(take_error(), ERR_BAD_FILE_NAME);
  // The marker is still taken off the command line even though the name is refused.
  EXPECT_EQ(command_line(), "");
  EXPECT_TRUE(fs::exists(tmp_ / "chain1?3.tmp"));
  EXPECT_TRUE(fs::exists(tmp_ / "chain123.tmp"));
}

// ---- Refusing malformed files -------------------------------------------------------------

// Builds hand-over files entry by entry.
struct Bytes {
  std::vector<uint8_t> b;
  // Appends v as four bytes, low byte first, and returns *this so entries can be chained.
  Bytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  // A directory block: 512, the length, then the characters without a terminator.
  Bytes& dir(const std::string& d) {
    i32(512).i32(int32_t(d.size()));
    b.insert(b.end(), d.begin(), d.end());
    return *this;
  }
};

// A small screen: a 64 x 32 SCREEN 13 image with two pages.
struct SmallScreen {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> record;
  // Resets the runtime and makes a 64 x 32 mode-13 image the screen. It switches writing to page 1
  // and prints there, then keeps that page's one-byte-per-pixel bytes (2048) and its encoded
  // record as templates for hand-built files.
  SmallScreen() {
    fresh_runtime();
    SCREEN(image_create(64, 32, 13, IMAGE_MODE_GIVEN), 0, 0, 0, 0, SCREEN_MODE);
    active_visual(1, 0);
    print("hi");
    pixels.assign(write_page->pixels, write_page->pixels + 64 * 32);
    record.resize(CHAIN_RECORD_SIZE);
    chain_record_encode(*write_page, record.data());
  }
  // Returns a copy of the record with value written from offset on, used to plant one bad field.
  std::vector<uint8_t> record_with(size_t offset, std::vector<uint8_t> value) const {
    std::vector<uint8_t> r = record;
    std::copy(value.begin(), value.end(), r.begin() + long(offset));
    return r;
  }
  // A page entry: tag, page number, the pixel bytes, then the record.
  Bytes page(int32_t n, const std::vector<uint8_t>& rec) const {
    Bytes b;
    b.i32(CHAIN_TAG_PAGE).i32(n).raw(pixels).raw(rec);
    return b;
  }
  Bytes page(int32_t n) const { return page(n, record); }
  // A palette entry of 256 four-byte values, entry i holding i.
  std::vector<uint8_t> palette() const {
    Bytes b;
    b.i32(CHAIN_TAG_PALETTE);
    for (int i = 0; i < 256; ++i) b.i32(i);
    return b.b;
  }
};

// The low n bytes of v, little-endian; e.g. le(65, 2) gives 0x41, 0x00.
std::vector<uint8_t> le(uint32_t v, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

TEST(ChainDecode, MalformedFilesAreRefused) {
  const SmallScreen s;
  // The image block after a two-character directory: tag, mode 13, width 64, height 32.
  const auto image = [] { return Bytes().dir("/d").i32(CHAIN_TAG_IMAGE).i32(13).i32(64).i32(32); };
  // The page-selection entry: write page w and display page d.
  const auto tail = [](int32_t w, int32_t d) { return Bytes().i32(CHAIN_TAG_PAGES).i32(w).i32(d); };
  // An end tag followed by a four-byte zero; the nothing-after case shows that this value is
  // required.
  const auto end = [] { return Bytes().i32(CHAIN_TAG_END).i32(0).b; };
  const auto pages = [&] { return Bytes().raw(s.page(0).b).raw(s.page(1).b).b; };
  // The reference file in order: directory, image, font, pages 0 and 1, selection, palette and
  // end. Most error cases move or drop one of these entries.
  const std::vector<uint8_t> good =
      image().i32(CHAIN_TAG_FONT).i32(8).raw(pages()).raw(tail(1, 0).b).raw(s.palette()).raw(end())
          .b;
  // A file with only page 0, whose record can be altered, selecting page 0 for writing and
  // display.
  const auto one_page = [&](const std::vector<uint8_t>& record) {
    return image().raw(s.page(0, record).b).raw(tail(0, 0).b).raw(end()).b;
  };
  const float nan = std::nanf("");
  // The float's bit pattern, so it can be planted in the record as four raw bytes.
  uint32_t nan_bits;
  std::memcpy(&nan_bits, &nan, 4);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int error;
  } cases[] = {
      {"well formed", good, 0},
      {"one page, well formed", one_page(s.record), 0},
      {"directory length beyond the file", Bytes().i32(512).i32(1000).raw({'/', 'd'}).b, 62},
      {"negative directory length", Bytes().i32(512).i32(-1).raw(good).b, 5},
      {"no screen block", Bytes().dir("/d").raw(end()).b, 5},
      {"unknown tag first", Bytes().dir("/d").i32(300).raw(pages()).b, 5},
      {"font before the screen",
       Bytes().dir("/d").i32(CHAIN_TAG_FONT).i32(8).i32(CHAIN_TAG_IMAGE).i32(13).i32(64).i32(32).b,
       5},
      {"font after the pages",
       image().raw(pages()).i32(CHAIN_TAG_FONT).i32(8).raw(tail(1, 0).b).raw(end()).b, 5},
      {"palette before the page selection",
       image().raw(pages()).raw(s.palette()).raw(tail(1, 0).b).raw(end()).b, 5},
      {"page selection before the pages", image().raw(tail(0, 0).b).raw(pages()).raw(end()).b, 5},
      {"no pages", image().raw(tail(0, 0).b).raw(end()).b, 5},
      {"no end tag", image().raw(pages()).raw(tail(1, 0).b).i32(0).b, 5},
      {"nothing after the end tag",
       image().raw(pages()).raw(tail(1, 0).b).i32(CHAIN_TAG_END).b, 62},
      {"text mode without its size",
       Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(0).raw(pages()).b, 5},
      {"text size after a graphics mode",
       Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(13).i32(CHAIN_TAG_TEXT).i32(80).i32(25).b, 5},
      {"a mode SCREEN does not have", Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(5).b, 5},
      {"an any-size mode as a screen mode",
       Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(256).b, 5},
      {"text size of no page",
       Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(0).i32(CHAIN_TAG_TEXT).i32(65536).i32(1).b, 5},
      {"image pages larger than the file",
       Bytes().dir("/d").i32(CHAIN_TAG_IMAGE).i32(32).i32(65535).i32(65535).raw(pages()).b, 62},
      {"text pages larger than the file",
       Bytes().dir("/d").i32(CHAIN_TAG_SCREEN).i32(0).i32(CHAIN_TAG_TEXT).i32(4096).i32(4096)
           .raw(pages()).b,
       62},
      {"image of no size", Bytes().dir("/d").i32(CHAIN_TAG_IMAGE).i32(13).i32(0).i32(32).b, 5},
      {"a font that is not built in",
       image().i32(CHAIN_TAG_FONT).i32(3).raw(pages()).raw(tail(1, 0).b).raw(end()).b, 5},
      {"negative page number", image().raw(s.page(-1).b).b, 5},
      {"page number beyond the page table", image().raw(s.page(1 << 30).b).b, 5},
      {"write page not handed over", image().raw(pages()).raw(tail(2, 0).b).raw(end()).b, 5},
      {"write page 0 not handed over",
       image().raw(s.page(1).b).raw(tail(0, 0).b).raw(end()).b, 5},
      {"display page not handed over", image().raw(pages()).raw(tail(1, 7).b).raw(end()).b, 5},
      {"record of another width",
       one_page(s.record_with(20, le(65, 2))), 5},
      {"record of another mode",
       one_page(s.record_with(32, le(12, 2))), 5},
      {"record of a text page",
       one_page(s.record_with(17, {1})), 5},
      {"record of a console page",
       one_page(s.record_with(18, {1})), 5},
      {"cursor row below the page",
       one_page(s.record_with(58, le(5, 2))), 5},
      {"view beyond the rows",
       one_page(s.record_with(54, le(9, 2))), 5},
      {"graphics viewport outside the page",
       one_page(s.record_with(92, le(64, 4))), 5},
      {"record font not built in",
       one_page(s.record_with(48, le(20, 4))), 5},
      {"not-a-number graphics cursor",
       one_page(s.record_with(108, le(nan_bits, 4))), 5},
      {"transparent colour beyond the palette",
       one_page(s.record_with(76, le(256, 4))), 5},
  };
  for (const Case& c : cases) {
    // A fresh hand-over for each case, so state from an earlier decode cannot affect the result.
    ChainHandover h;
    EXPECT_EQ(chain_decode(c.bytes.data(), c.bytes.size(), h), c.error) << c.what;
  }
  // Every shorter file is truncated.
  for (size_t n = 0; n < good.size(); ++n) {
    // Each proper prefix of the good file, from 0 bytes up to one byte short, must report 62, the
    // code the truncation cases use, rather than 5 or success.
    ChainHandover h;
    ASSERT_EQ(chain_decode(good.data(), n, h), 62) << n << " of " << good.size() << " bytes";
  }
}

TEST(ChainDecode, PointerFieldsAreWrittenAsZeroAndIgnored) {
  const SmallScreen s;
  // The record's 4-byte fields at 0, 64 and 72 are encoded as zero.
  for (size_t at : {size_t(0), size_t(64), size_t(72)}) EXPECT_EQ(s.record[at], 0);
  std::vector<uint8_t> rec = s.record;
  // Filling those fields with 0xEE must change neither whether the file decodes nor what is
  // applied.
  for (size_t at : {size_t(0), size_t(64), size_t(72)})
    std::fill_n(rec.begin() + long(at), 4, 0xEE);
  std::vector<uint8_t> file = Bytes().dir("/d").i32(CHAIN_TAG_IMAGE).i32(13).i32(64).i32(32)
                                  .raw(s.page(0, rec).b).i32(CHAIN_TAG_PAGES).i32(0).i32(0)
                                  .i32(CHAIN_TAG_END).i32(0).b;
  ChainHandover h;
  ASSERT_EQ(chain_decode(file.data(), file.size(), h), 0);
  fresh_runtime();
  chain_apply(h);
  ASSERT_EQ(take_error(), 0);
  RtImage* p0 = image_slot(page_table_slot(0));
  // The planted bytes are not used: the page has no mem_lock and its pixels equal the sent bytes.
  EXPECT_EQ(p0->mem_lock, nullptr);
  EXPECT_EQ(0, std::memcmp(p0->pixels, s.pixels.data(), s.pixels.size()));  // its own memory
}

// Random damage to valid files: every file is either refused with 5 or 62, or taken over
// without any error from the screen statements; never a read outside the bytes (ASan).
TEST(ChainDecode, RandomlyDamagedFilesAreRefusedOrTakenOverCleanly) {
  std::vector<std::vector<uint8_t>> seeds;
  {
    // Seeds are the small two-page SCREEN 13 state built by SmallScreen's constructor and a 40 x
    // 25 text screen, encoded with different directories.
    const SmallScreen s;
    seeds.push_back(chain_encode("/tmp"));
    fresh_runtime();
    WIDTH(0, 40, 25, WIDTH_COLUMNS | WIDTH_ROWS);
    print("x");
    seeds.push_back(chain_encode("/"));
  }
  // A fixed seed makes every run apply the same damage, so a failing round can be replayed by its
  // number.
  std::mt19937 rng(1234);
  // Values written into whole fields: signs, small sizes, modes, values around 256 and 512, 16-bit
  // limits and the int32 extremes.
  const int32_t interesting[] = {0, 1, -1, 2, 13, 32, 255, 256, 257, 258, 259, 260, 261, 262,
                                 511, 512, 65535, 65536, INT32_MAX, INT32_MIN};
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> f = seeds[size_t(round) % seeds.size()];
    // One to four edits per round, stopping early if the file has been emptied.
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !f.empty(); ++e) {
      size_t at = rng() % f.size();
      // Fields are four bytes wide, so the word-level edits work on the aligned start of the field
      // that holds `at`.
      const size_t word = at & ~size_t(3);
      switch (rng() % 5) {
        case 0: f[at] = uint8_t(rng()); break;
        case 1: f.resize(at); break;
        case 2: {  // an aligned 32-bit field set to a value that matters to the format
          // The value is written low byte first and cut off where the file ends.
          uint32_t v = uint32_t(interesting[rng() % std::size(interesting)]);
          for (size_t i = 0; i < 4 && word + i < f.size(); ++i) f[word + i] = uint8_t(v >> (8 * i));
          break;
        }
        // Removes up to four bytes, shifting every later field.
        case 3:
          f.erase(f.begin() + long(word), f.begin() + long(std::min(f.size(), word + 4)));
          break;
        // Inserts four equal bytes, shifting later fields the other way.
        case 4: f.insert(f.begin() + long(word), 4, uint8_t(rng())); break;
      }
    }
    ChainHandover h;
    int e = chain_decode(f.data(), f.size(), h);
    ASSERT_TRUE(e == 0 || e == 5 || e == 62) << e;
    if (e) continue;
    ++accepted;
    // Each accepted file is applied to a newly started screen, where it must raise no error.
    screen_startup();
    chain_apply(h);
    ASSERT_EQ(take_error(), 0) << "round " << round;
  }
  // More than 100 of the 3000 damaged files must still decode, so the apply path is really
  // exercised.
  EXPECT_GT(accepted, 100);
}

// ---- Sending --------------------------------------------------------------------------------

TEST_F(ChainFiles, AProgramThatCannotBeStartedLeavesNoFileBehind) {
  // A plain data file that exists but cannot be started as a program.
  std::ofstream(work_ / "not-a-program") << "data";
  fs::current_path(work_);
  // The files of the program are closed on the way (the start then fails).
  OPEN(string_literal("own.dat"), 2, 0, 0, 3, 0, 0);
  // Three bytes go to file 3; after the failed send its number is free and own.dat holds abc,
  // which shows CHAIN closed it.
  PUT_BYTES(3, 0, 0, "abc", 3);
  chain_send(string_literal("not-a-program"));
  EXPECT_EQ(take_error(), ERR_PATH_FILE_ACCESS);
  EXPECT_EQ(file_number_state(3), 0);
  EXPECT_EQ(read_file(work_ / "own.dat"), std::vector<uint8_t>({'a', 'b', 'c'}));

  struct Case {
    std::string name;
    int error;
  } cases[] = {{"no-such-program", 53}, {"", 53}, {"not-a-program", 75},
               {"..\\work dir\\not-a-program", 75}, {(work_ / "nothing").string(), 53}};
  for (const Case& c : cases) {
    chain_send(string_literal(c.name.c_str()));
    EXPECT_EQ(take_error(), c.error) << c.name;
    // Every failure, whatever its code, leaves the temporary directory empty.
    EXPECT_TRUE(fs::is_empty(tmp_)) << c.name;
  }
}

TEST_F(ChainFiles, TheHandOverFileNameIsNeverTakenTwice) {
  // Every name but one is taken: CHAIN finds the free one and leaves the others alone.
  for (int n = 100; n <= 999; ++n)
    if (n != 567) std::ofstream(tmp_ / ("chain" + std::to_string(n) + ".tmp")) << n;
  std::ofstream(work_ / "not-a-program") << "data";
  fs::current_path(work_);
  // The one free name is used and then deleted once the start fails; the other 899 names keep
  // their contents.
  chain_send(string_literal("not-a-program"));  // writes chain567.tmp, then cannot start
  EXPECT_EQ(take_error(), ERR_PATH_FILE_ACCESS);
  EXPECT_FALSE(fs::exists(tmp_ / "chain567.tmp"));
  EXPECT_EQ(read_file(tmp_ / "chain100.tmp"), std::vector<uint8_t>({'1', '0', '0'}));
  // All taken: refused before anything is written.
  std::ofstream(tmp_ / "chain567.tmp") << 567;
  // With all 900 names taken, the send fails and no existing file is overwritten.
  chain_send(string_literal("not-a-program"));
  EXPECT_EQ(take_error(), ERR_PATH_FILE_ACCESS);
  EXPECT_EQ(read_file(tmp_ / "chain567.tmp"), std::vector<uint8_t>({'5', '6', '7'}));
}

// A real chain: a child process builds a screen and chains to this test program, which
// (started with the marker and told by the environment to receive) restores it and hands
// back what it would hand over itself.
TEST_F(ChainFiles, TwoProgramsThroughExec) {
  const char* out = std::getenv("CHAIN_TEST_RECEIVE");
  // In the chained process this side skips, so only ChainReceiver does work there.
  if (out) GTEST_SKIP() << "receiving side";
  const fs::path result = root_ / "received";
  const ScreenSetup& setup = SETUPS[0];
  fresh_runtime();
  setup.build();
  // What the receiver should hand back: the same screen, with work_ as the directory.
  const std::vector<uint8_t> expected = chain_encode(work_.string());
  const std::string self = platform_executable_path();

  // The child builds the screen itself and replaces itself through CHAIN. TMPDIR, set by SetUp, is
  // inherited, so the receiver finds the hand-over file in tmp_.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("CHAIN_TEST_RECEIVE", result.c_str(), 1);
    // The filter makes the restarted test binary run only the receiving test, and the variable
    // tells it where to write.
    setenv("GTEST_FILTER", "ChainReceiver.*", 1);
    // Receiver output goes to a log, which the parent prints if the exit status is not 0.
    if (!freopen((root_ / "receiver.log").c_str(), "w", stdout)) _exit(5);
    fresh_runtime();
    setup.build();
    if (chdir(work_.c_str()) != 0) _exit(3);
    chain_send(string_literal(self.c_str()));
    // Distinct exit codes tell a failed redirect (5), chdir (3) or CHAIN (4) apart from the
    // receiver's own status.
    _exit(4);  // only when CHAIN failed
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << [&] {
    std::vector<uint8_t> log = read_file(root_ / "receiver.log");
    return std::string(log.begin(), log.end());
  }();
  // The receiver's re-encoding must equal what the parent encoded, directory included.
  EXPECT_EQ(read_file(result), expected);
  EXPECT_TRUE(fs::is_empty(tmp_));  // the receiver deleted the hand-over file
}

// The receiving side of TwoProgramsThroughExec, run only in the chained process.
TEST(ChainReceiver, RestoresAndReports) {
  const char* out = std::getenv("CHAIN_TEST_RECEIVE");
  if (!out) GTEST_SKIP() << "runs only as the chained program";
  // The argument list is rebuilt from /proc/self/cmdline, split at each NUL, because the test body
  // has no argv of its own.
  std::ifstream cmd("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string a; std::getline(cmd, a, '\0');) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  fresh_runtime();
  // The real arguments are passed on, so chain_receive sees the marker and file name as the
  // chained process got them.
  set_command_line(int(argv.size()), argv.data());
  chain_receive();
  ASSERT_EQ(take_error(), 0);
  // The marker and file name were the only arguments, so nothing is left.
  EXPECT_EQ(command_line(), "");
  // The hand-back is written to the path named by the environment, for the parent to compare.
  write_file(out, chain_encode(platform_current_directory()));
}

}  // namespace
