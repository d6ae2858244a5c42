// Text output on SCREEN 12 and the start-up text screen, read back through the glyph
// matcher: line ends, wrapping and the held line end, scrolling, zones, tabs, LOCATE,
// VIEW PRINT, COLOR and CLS.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/lowmem.h"
#include "screen/text.h"
#include "screen_fixture.h"
#include "support/screen_text.h"

namespace {

class Text : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen12();
  }
  // PRINT item;  (no line end)
  void print(const std::string& s) { print_statement({str(s)}, false); }
  void println(const std::string& s) { print_statement({str(s)}, true); }
  static int row() { return write_page->cursor_row; }
  static int col() { return write_page->cursor_col; }
};

TEST_F(Text, FullLineGivesOneLineAdvance) {
  std::string line(80, 'x');
  line[0] = 'A';
  line[79] = 'Z';
  print(line);
  EXPECT_EQ(write_page->cursor_held, 1);
  EXPECT_EQ(col(), 80);
  EXPECT_EQ(POS(0), 1);
  EXPECT_EQ(CSRLIN(), 2);
  print_line_end();
  EXPECT_EQ(row(), 2);
  EXPECT_EQ(col(), 1);
  EXPECT_EQ(write_page->cursor_held, 0);
  EXPECT_EQ(screen_text_row(1), line);
  EXPECT_EQ(screen_text_row(2), "");

  println(line + "tail");  // wraps once, the line end does not add a second advance
  EXPECT_EQ(screen_text_row(3), "tail");
  EXPECT_EQ(row(), 4);
}

TEST_F(Text, LineEndScrollsTheViewOnly) {
  for (int r = 1; r <= 30; ++r) {
    LOCATE(r, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print("row " + std::to_string(r));
  }
  LOCATE(29, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  new_line();
  EXPECT_EQ(row(), 29);
  EXPECT_EQ(screen_text_row(1), "row 2");
  EXPECT_EQ(screen_text_row(28), "row 29");
  EXPECT_EQ(screen_text_row(29), "");
  EXPECT_EQ(screen_text_row(30), "row 30");

  LOCATE(30, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  new_line();
  EXPECT_EQ(row(), 29);
  EXPECT_EQ(screen_text_row(1), "row 3");
  EXPECT_EQ(screen_text_row(30), "row 30");

  // PRINT "A"; in the very last cell holds the line end and does not scroll.
  LOCATE(30, 80, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  print("A");
  EXPECT_EQ(screen_text_char(30, 80), 'A');
  EXPECT_EQ(screen_text_row(1), "row 3");
  EXPECT_EQ(POS(0), 1);
  EXPECT_EQ(CSRLIN(), 29);
}

TEST_F(Text, ItemsThatDoNotFitStartANewLine) {
  LOCATE(1, 75, 0, 0, 0, LOCATE_COLUMN);
  print("0123456789");
  EXPECT_EQ(screen_text_row(2), "0123456789");
  EXPECT_EQ(screen_text_row(1), "");
  // Longer than a line from column 1: starts where it is and wraps.
  LOCATE(5, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  print(std::string(85, 'q'));
  EXPECT_EQ(screen_text_row(5), std::string(80, 'q'));
  EXPECT_EQ(screen_text_row(6), "qqqqq");
}

struct MoveCase {
  const char* what;
  int from_col;
  int to_col;
};

TEST_F(Text, TabAndCommaColumns) {
  const MoveCase tabs[] = {{"tab", 1, 9}, {"tab", 8, 9}, {"tab", 9, 17}, {"tab", 75, 80},
                           {"comma", 1, 15}, {"comma", 15, 29}, {"comma", 44, 57},
                           {"comma", 60, 80}};
  for (const MoveCase& m : tabs) {
    SCOPED_TRACE(testing::Message() << m.what << " from " << m.from_col);
    LOCATE(3, m.from_col, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    if (std::string(m.what) == "tab") print("\t");
    else print_statement({PRINT_COMMA}, false);
    EXPECT_EQ(col(), m.to_col);
    EXPECT_EQ(row(), 3);
  }
  CLS(0, 0, 0);
  print_statement({str("a"), PRINT_COMMA, str("b"), PRINT_COMMA, str("c")}, true);
  EXPECT_EQ(screen_text_row(1), "a" + std::string(13, ' ') + "b" + std::string(13, ' ') + "c");
  EXPECT_EQ(row(), 2);
}

TEST_F(Text, ControlCharacters) {
  LOCATE(10, 10, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  print(std::string("ab") + char(29) + char(29) + char(30) + "c" + char(31) + char(28) + "d");
  EXPECT_EQ(screen_text_row(9), std::string(9, ' ') + "c");
  EXPECT_EQ(screen_text_row(10), std::string(9, ' ') + "abd");
  print(std::string(1, char(11)));
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(col(), 1);
  print(std::string("x") + char(12));  // CHR$(12) clears like CLS
  EXPECT_EQ(screen_text_row(10), "");
  EXPECT_EQ(screen_text_row(1), "");
  control_chars(2);
  print(std::string(1, char(12)));
  EXPECT_EQ(col(), 2);  // drawn as a glyph now
  control_chars(1);
}

TEST_F(Text, LocateLimits) {
  LOCATE(31, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  LOCATE(30, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(row(), 30);
  LOCATE(0, 1, 0, 0, 0, LOCATE_ROW);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  LOCATE(1, 81, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(row(), 30);  // nothing changed
  LOCATE(1, 1, 2, 0, 0, LOCATE_CURSOR);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  LOCATE(1, 1, 0, 32, 0, LOCATE_START);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  LOCATE(0, 0, 1, 0, 7, LOCATE_CURSOR | LOCATE_STOP);
  EXPECT_EQ(write_page->cursor_visible, 1);
  EXPECT_EQ(write_page->cursor_last_line, 7);
  // A bare LOCATE while the line end is held marks it.
  LOCATE(5, 80, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  print("A");
  LOCATE(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(write_page->cursor_held, 2);
}

TEST_F(Text, LocateBeyondTheStartupScreenSwitchesTo80x50) {
  screen_startup();  // the start-up text screen, auto-resize set
  for (int r = 1; r <= 25; ++r) {
    LOCATE(r, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print("line " + std::to_string(r));
  }
  COLOR(14, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  LOCATE(40, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(write_page->width, 80);
  EXPECT_EQ(write_page->height, 50);
  EXPECT_EQ(row(), 40);
  EXPECT_EQ(screen_text_row(1, write_page), "line 1");
  EXPECT_EQ(screen_text_row(25, write_page), "line 25");
  EXPECT_EQ(screen_text_row(26, write_page), "");
  EXPECT_EQ(write_page->fore_color, 14u);
  EXPECT_EQ(auto_resize, 0);
  LOCATE(51, 1, 0, 0, 0, LOCATE_ROW);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(Text, ViewPrint) {
  VIEW_PRINT(5, 3, VIEW_PRINT_LINES);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  VIEW_PRINT(0, 3, VIEW_PRINT_LINES);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  VIEW_PRINT(5, 31, VIEW_PRINT_LINES);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  VIEW_PRINT(5, 10, VIEW_PRINT_LINES);
  EXPECT_EQ(row(), 5);
  LOCATE(4, 1, 0, 0, 0, LOCATE_ROW);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  LOCATE(10, 1, 0, 0, 0, LOCATE_ROW);
  print("top");
  new_line();  // scrolls rows 5-10 only
  EXPECT_EQ(screen_text_row(9), "top");
  VIEW_PRINT(0, 0, 0);
  EXPECT_EQ(write_page->view_bottom_row, 30);
  LOCATE(30, 1, 0, 0, 0, LOCATE_ROW);
  new_line();  // the last row now scrolls
  EXPECT_EQ(screen_text_row(8), "top");
}

TEST_F(Text, ColorAndCls) {
  COLOR(16, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  COLOR(1, 0, 1, COLOR_FOREGROUND | COLOR_BACKGROUND | COLOR_BORDER);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  COLOR(2, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  EXPECT_EQ(write_page->fore_color, 2u);
  print("green");
  int green = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) green += write_page->pixels[640 * y + x] == 2;
  EXPECT_GT(green, 10);  // the glyph of "g" in colour 2
  CLS(3, 0, CLS_METHOD);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  CLS(0, 16, CLS_METHOD | CLS_FILL);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(screen_text_row(1), "green");  // unchanged by the failed calls
  CLS(0, 0, 0);
  EXPECT_EQ(screen_text_row(1), "");
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(col(), 1);

  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  COLOR(31, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  print("B");
  EXPECT_EQ(write_page->pixels[0], 'B');
  EXPECT_EQ(write_page->pixels[1], 0x80 | 0x10 | 15);  // blinking white on blue
  LOCATE(5, 5, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  CLS(1, 0, CLS_METHOD);  // text page: only homes the cursor
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(write_page->pixels[0], 'B');
}

TEST_F(Text, OddCursorsNeverWriteOutsideThePage) {
  // Cursor fields set out of range directly (as a corrupt program state would): drawing,
  // printing and scrolling must stay inside the page memory. The page lies between two
  // guard zones that must come through unchanged (and ASan watches the rest).
  struct Row {
    int32_t mode, width, height;
  };
  for (const Row& r : {Row{12, 640, 480}, Row{0, 80, 25}}) {
    SCOPED_TRACE(r.mode);
    constexpr size_t GUARD = size_t(1) << 20;  // wide enough for a row or column past any edge
    size_t page_bytes = size_t(r.width) * r.height * (r.mode == 0 ? 2 : 1);
    std::vector<uint8_t> memory(GUARD + page_bytes + GUARD, 0xA5);
    int32_t slot = image_new_over(memory.data() + GUARD, r.width, r.height, r.mode);
    ASSERT_NE(slot, 0);
    int32_t old_slot = write_page_slot;
    set_write_page(slot);
    for (int16_t c : {int16_t(-5), int16_t(0), int16_t(81), int16_t(32000)}) {
      write_page->cursor_col = c;
      write_page->cursor_row = c;
      draw_char('X');
      print("abc");
    }
    write_page->view_bottom_row = 200;
    write_page->cursor_row = 30;
    new_line();
    write_page->cursor_col = 300;
    write_page->cursor_row = 300;
    draw_char('X');
    print("abc\tdef");
    set_write_page(old_slot);
    image_release_slot(slot);
    EXPECT_EQ(take_error(), 0);
    auto untouched = [](auto from, auto to) {
      return std::all_of(from, to, [](uint8_t b) { return b == 0xA5; });
    };
    EXPECT_TRUE(untouched(memory.begin(), memory.begin() + GUARD)) << "before the page";
    EXPECT_TRUE(untouched(memory.end() - GUARD, memory.end())) << "after the page";
  }
}

}  // namespace
