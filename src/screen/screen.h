// Screen surfaces: the image record, the slot table with its handles, the screen pages,
// the screen modes with their default palettes, the built-in fonts, and the statements
// that create, select, copy, resize and free surfaces (SCREEN, PCOPY, WIDTH, PALETTE).
//
// Sharing with the display thread: the frame builder reads the display page (its pixels,
// palette and cursor fields) while the program thread prints into it. Every byte of page
// pixels and palettes and every cursor field that the builder reads is therefore written
// and read through relaxed atomic accesses: use the surface_* and image_load/image_store
// helpers below from other threads, never plain reads.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

struct MemLock;   // frame/vars.h
struct RtString;  // strings/strings.h

// Flags of RtImage::flags.
constexpr uint32_t IMAGE_OWNS_PALETTE = 1;
constexpr uint32_t IMAGE_SCREEN_PAGE = 2;
constexpr uint32_t IMAGE_OWNS_PIXELS = 4;

struct RtImage {
  MemLock* mem_lock;           // lock record of a memory block over this image; null if none
  uint64_t mem_lock_id;        // non-zero: the lock is released as the slot is freed
  uint8_t valid;               // 1 while the slot holds an image
  uint8_t is_text;             // text page of character cells
  uint8_t is_console;          // PRINT to it goes to standard output
  uint16_t width;              // pixels, or columns of a text page
  uint16_t height;             // pixels, or rows of a text page
  uint8_t bytes_per_pixel;     // 1 palette, 2 text cell, 4 32-bit colour
  uint8_t bits_per_pixel;      // 1, 2, 4, 8, 16 (text) or 32
  uint32_t color_mask;         // (1 << bits_per_pixel) - 1; 0xFFFFFFFF for 32 bits
  uint16_t mode;               // 0, 1, 2, 7-13, 256 (8-bit any size), 32 (32-bit any size)
  uint32_t fore_color;         // palette index, text colour 0-31, or 0xAARRGGBB
  uint32_t back_color;
  uint32_t draw_color;         // graphics colour when none is given
  uint32_t font;               // font number (font_metrics)
  int16_t view_top_row;        // text view, 1-based, inclusive
  int16_t view_bottom_row;
  int16_t cursor_col;          // 1-based (variable-width font: pixel position + 1)
  int16_t cursor_row;          // 1-based
  uint8_t cursor_visible;
  uint8_t cursor_first_line;   // cursor shape: first scan line
  uint8_t cursor_last_line;    // cursor shape: last scan line
  uint8_t* pixels;             // width * height * bytes_per_pixel bytes, rows top to bottom
  uint32_t flags;              // IMAGE_OWNS_PALETTE | IMAGE_SCREEN_PAGE | IMAGE_OWNS_PIXELS
  uint32_t* palette;           // 256 entries 0xAARRGGBB; null for 32-bit images
  int32_t transparent_color;   // palette index drawn transparent; -1 none
  uint8_t blend_off;           // 32-bit: 1 store colours unchanged, 0 blend by alpha
  uint8_t cursor_held;         // 0 none; 1 line end held; 2 held and a bare LOCATE ran since
  uint8_t print_mode;          // glyphs on pixel surfaces: 1 fore only, 2 back only, 3 both
  // Graphics-state block (view_x1 .. draw_scale): follows the active page.
  int32_t view_x1, view_y1, view_x2, view_y2;  // graphics viewport, inclusive
  int32_t view_offset_x, view_offset_y;
  float gfx_x, gfx_y;                          // graphics cursor
  uint8_t view_state;                          // 0 none, 1 viewport, 2 window coordinates
  float scale_x, scale_y, scale_offset_x, scale_offset_y;
  float window_x1, window_y1, window_x2, window_y2;
  double draw_angle;
  double draw_scale;
};

// ---- Race-free access to what the display thread reads ------------------------------------

template <typename T>
inline T image_load(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
inline void image_store(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
// Byte copies, moves and fills over shared pixel or palette memory (relaxed atomics,
// word at a time where aligned). surface_move handles overlap like memmove.
void surface_read(void* dst, const void* shared_src, size_t n);
void surface_write(void* shared_dst, const void* src, size_t n);
void surface_move(void* shared_dst, const void* shared_src, size_t n);
void surface_fill(void* shared_dst, uint8_t value, size_t n);
void surface_fill16(void* shared_dst, uint16_t value, size_t count);  // count 16-bit units
void surface_fill32(void* shared_dst, uint32_t value, size_t count);  // count 32-bit units
// Compares n shared bytes with a private copy; true when equal.
bool surface_equal(const void* shared_a, const void* private_b, size_t n);

// ---- Slots, handles and pages -------------------------------------------------------------

constexpr int32_t IMAGE_SLOT_BLOCK = 4096;
// Slot n's record. Slots live in blocks of 4,096 that never move, so a reference to a slot
// stays good for the life of the process (the table grows by adding blocks).
RtImage* image_slot(int32_t slot);
int32_t image_slots_used();              // slots ever used (the next never-used slot number)

// Page table: page number -> slot (0 = not created).
int32_t page_count();
int32_t page_table_slot(int32_t page);   // 0 when the page does not exist (no creation)
int32_t page_slot(int32_t page);         // creates the page when needed

// Current surfaces. The write page receives output, the read page is read, the display
// page is shown. The display page is read by the display thread: display_page() is an
// acquire load and safe there.
extern int32_t write_page_slot;
extern int32_t read_page_slot;
extern RtImage* write_page;
extern RtImage* read_page;
extern std::atomic<int32_t> display_page_slot_atomic;
extern std::atomic<RtImage*> display_page_atomic;
inline RtImage* display_page() { return display_page_atomic.load(std::memory_order_acquire); }
inline int32_t display_page_slot() {
  return display_page_slot_atomic.load(std::memory_order_acquire);
}
// Selects the write or read page by slot (0 = none): sets the slot number and the record
// pointer together. The slot must hold an image; callers validate pages and handles first.
void set_write_page(int32_t slot);
void set_read_page(int32_t slot);

// Validates a negative handle (error 258) and returns its slot, 0 on failure.
int32_t handle_slot(int32_t handle);
// A page number (>= 0, through page_slot) or a negative handle (validated, error 258).
int32_t page_or_handle_slot(int32_t n);

// ---- Image operations ---------------------------------------------------------------------

// Page size of a mode as SCREEN builds it: pixels (0 x 0 for text and the any-size modes
// 256 and 32), bytes and bits per pixel (2 and 16 for text). False for a mode no image has.
bool mode_geometry(int32_t mode, int32_t* width, int32_t* height, int32_t* bytes_per_pixel,
                   int32_t* bits_per_pixel);
int32_t image_new(int32_t width, int32_t height, int32_t mode);       // slot, 0 = failure
int32_t image_new_over(uint8_t* memory, int32_t width, int32_t height, int32_t mode);
void image_reset(int32_t slot);
void image_set_font(int32_t font, RtImage* image);
void palette_reset(RtImage* image);
void color_defaults();                        // on the write page
void image_release_slot(int32_t slot);        // frees owned pixels and palette, then the slot

// Rows and columns of an image's text grid (text page: height/width; pixel surface:
// height / font height and width / font width, width when the font is variable-width).
int32_t image_rows(const RtImage* image);
int32_t image_columns(const RtImage* image);

// Pixel writing, blending, rectangles and glyphs: screen/draw.h.

// passed says which arguments were given; the last argument is ignored.
enum : int32_t {
  SCREEN_MODE = 1, SCREEN_COLOUR_SWITCH = 2, SCREEN_ACTIVE = 4, SCREEN_VISUAL = 8,
  SCREEN_LAST = 16
};
void SCREEN(int32_t mode, int32_t colour_switch, int32_t active, int32_t visual,
            int32_t unused, int32_t passed);
void PCOPY(int32_t source, int32_t destination);
// device 0 screen, 2 printer; passed says which of columns and rows were given.
enum : int32_t { WIDTH_COLUMNS = 1, WIDTH_ROWS = 2 };
void WIDTH(int32_t device, int32_t columns, int32_t rows, int32_t passed);
// PALETTE_ENTRY: attribute and colour given (without them the palette is reset).
constexpr int32_t PALETTE_ENTRY = 1;
void PALETTE(int32_t attribute, int32_t colour, int32_t passed);

// mode_passed 0: take the write page's mode and its palette, font and colours;
// IMAGE_MODE_GIVEN: the mode argument.
constexpr int32_t IMAGE_MODE_GIVEN = 1;
int32_t image_create(int32_t width, int32_t height, int32_t mode, int32_t mode_passed);
// The `passed` word of an optional page-or-handle argument: IMAGE_GIVEN when the program
// gave one, 0 when it did not (then the write page is meant).
constexpr int32_t IMAGE_GIVEN = 1;
// passed 0: copy the write page.
int32_t image_copy(int32_t page_or_handle, int32_t passed);
// passed 0: free the write page.
void image_free(int32_t handle, int32_t passed);
void images_reset();
void select_source(int32_t page_or_handle);
void select_dest(int32_t page_or_handle);
int32_t source_handle();
int32_t dest_handle();
int32_t display_handle();
// The image an optional page-or-handle argument names (passed IMAGE_GIVEN; 0: the write
// page); null while an error is pending or after the handle check raised one.
RtImage* image_arg(int32_t page_or_handle, int32_t passed);
int32_t image_width(int32_t page_or_handle, int32_t passed);
int32_t image_height(int32_t page_or_handle, int32_t passed);

// Printer line width set by WIDTH 2 (start 80).
extern int32_t printer_width;

// Auto-resize: set at start-up; LOCATE beyond the default screen then switches to 80 x 50.
extern uint8_t auto_resize;

// Start-up steps of the screen: slot table with slots 0 and 1 taken, palettes, fonts, the
// start-up SCREEN 0, then the auto-resize flag.
void screen_startup();

// ---- Palettes -----------------------------------------------------------------------------

extern uint32_t palette_256[256];  // standard VGA default palette, alpha 0xFF
extern uint32_t palette_64[64];    // standard EGA palette, alpha 0xFF

// ---- Fonts --------------------------------------------------------------------------------

constexpr uint32_t FONT_FIXED_WIDTH = 16;   // the only fonts a text page accepts
constexpr uint32_t FONT_WIDE_CHARS = 32;    // characters are 4 bytes in PRINT's text
struct FontMetrics {
  int32_t width;    // 0 = variable width
  int32_t height;
  uint32_t flags;
  int32_t handle;   // loaded fonts (32 and up)
};
constexpr int FONT_COUNT = 49;
extern FontMetrics font_metrics[FONT_COUNT];

// Glyph tables: 256 characters, one byte a pixel (0 or 255), 8 bytes a row, rows top to
// bottom. Font 14 uses rows 1-14 (0-based) of the 8 x 16 glyph.
extern const uint8_t glyphs_8x8[256 * 64];
extern const uint8_t glyphs_8x16[256 * 128];
// The glyph rows of character c in a built-in font (8, 9, 14, 15, 16, 17); null otherwise.
const uint8_t* font_glyph(uint32_t font, uint8_t c);
