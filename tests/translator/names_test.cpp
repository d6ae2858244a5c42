// The runtime's names in generated modules: flag words and kinds by their constants, and
// the operations without a classic statement by the project's own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "operations.h"
#include "translate.h"

namespace {

std::string cpp_of(const std::string& text) {
  Translation t = translate("t.bas", text);
  EXPECT_TRUE(t.ok) << t.error;
  return t.cpp;
}

// Flag words and kinds reach the runtime by its names, whichever arguments are written.
TEST(TranslatorEmit, FlagWordsByName) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"LOCATE 4, 1", "LOCATE(4, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);"},
      {"LOCATE , , 0", "LOCATE(0, 0, 0, 0, 0, LOCATE_CURSOR);"},
      {"CLS", "CLS(0, 0, 0);"},
      {"COLOR , 1", "COLOR(0, uint32_t(1), 0, COLOR_BACKGROUND);"},
      {"PALETTE 1, 2", "PALETTE(1, 2, PALETTE_ENTRY);"},
      {"SCREEN 12", "SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);"},
      {"SLEEP 2", "SLEEP(2, SLEEP_SECONDS);"},
      {"VIEW PRINT 2 TO 20", "VIEW_PRINT(2, 20, VIEW_PRINT_LINES);"},
      {"WIDTH , 43", "WIDTH(0, 0, 43, WIDTH_ROWS);"},
      {"LINE (1, 2)-STEP(3, 4), 5, BF",
       "LINE(1.0f, 2.0f, 3.0f, 4.0f, uint32_t(5), LINE_FILLED_BOX, 0, LINE_FIRST_POINT | LINE_STEP_SECOND | LINE_COLOUR);"},
      {"LINE -(3, 4)", "LINE(0, 0, 3.0f, 4.0f, 0, LINE_SEGMENT, 0, 0);"},
      {"LINE STEP(1, 2)-(3, 4), , B, 255",
       "LINE(1.0f, 2.0f, 3.0f, 4.0f, 0, LINE_BOX, uint32_t(255), LINE_FIRST_POINT | LINE_STEP_FIRST | LINE_STYLE);"},
      {"CIRCLE STEP(1, 2), 3, , , 1, .5", "CIRCLE(1.0, 2.0, 3.0, 0, 0, 1.0, 0.5, CIRCLE_STEP | CIRCLE_END | CIRCLE_ASPECT);"},
      {"CIRCLE (1, 2), 3, 4, 0", "CIRCLE(1.0, 2.0, 3.0, uint32_t(4), 0.0, 0, 0, CIRCLE_COLOUR | CIRCLE_START);"},
      {"PAINT (1, 2), 3", "PAINT(1.0f, 2.0f, uint32_t(3), 0, PAINT_FILL);"},
      {"PAINT (1, 2), , 6", "PAINT(1.0f, 2.0f, 0, uint32_t(6), PAINT_BORDER);"},
      {"VIEW SCREEN (1, 2)-(3, 4), , 7", "VIEW(1, 2, 3, 4, 0, uint32_t(7), VIEW_COORDS | VIEW_SCREEN | VIEW_BORDER);"},
      {"VIEW (1, 2)-(3, 4), 1", "VIEW(1, 2, 3, 4, uint32_t(1), 0, VIEW_COORDS | VIEW_FILL);"},
      {"WINDOW SCREEN (0, 0)-(1, 1)", "WINDOW(0.0f, 0.0f, 1.0f, 1.0f, WINDOW_COORDS | WINDOW_SCREEN);"},
      {"WINDOW", "WINDOW(0, 0, 0, 0, 0);"},
      {"PSET (1, 2)", "PSET(1.0f, 2.0f, 0, 0);"},
      {"PRESET STEP(1, 2), 4", "PRESET(1.0f, 2.0f, uint32_t(4), PSET_STEP | PSET_COLOUR);"},
  };
  for (const Case& c : cases) {
    std::string cpp = cpp_of(std::string(c.source) + "\n");
    EXPECT_NE(cpp.find(std::string("  ") + c.expected + "\n"), std::string::npos) << c.source << "\n" << cpp;
  }
}

// Operations without a classic statement are called by the project's names; a name with
// arguments is the operation unless the program made an array of that name.
TEST(TranslatorEmit, RuntimeOperationsByName) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"DO WHILE MOUSE_NEXT: b& = MOUSE_BUTTON(2): LOOP", "while (if_line(1, mouse_input())) {"},
      {"b& = MOUSE_BUTTON(2)", "b_lng = mouse_button(2);"},
      {"c& = COLOUR_RGB(255, 128, 0)", "c_lng = int32_t(color_rgb(255, 128, 0, 0, 0));"},
      {"c& = COLOUR_RGBA(1, 2, 3, 4, h&)", "c_lng = int32_t(color_rgba(1, 2, 3, 4, h_lng, IMAGE_GIVEN));"},
      {"h& = IMAGE_NEW(64, 32, 32)", "h_lng = image_create(64, 32, 32, IMAGE_MODE_GIVEN);"},
      {"TEXT_AT 10, 20, \"hi\"", "print_at_point(10.0f, 20.0f, literal(\"hi\"), 0, 0);"},
      {"TEXT_AT 10, 20, \"hi\", h&", "print_at_point(10.0f, 20.0f, literal(\"hi\"), h_lng, AT_POINT_IMAGE);"},
      {"SET_ALPHA 128, , 5", "set_alpha(128, 0, uint32_t(5), 0, ALPHA_COLOUR2);"},
      {"DIM MOUSE_BUTTON(3)\nx = MOUSE_BUTTON(2)", "array_element<float>(mouse_button_sng_v_array, 2)"},
  };
  for (const Case& c : cases) {
    std::string cpp = cpp_of(std::string(c.source) + "\n");
    EXPECT_NE(cpp.find(c.expected), std::string::npos) << c.source << "\n" << cpp;
  }
}

// Every flag word of the table is written with the runtime's names of its arguments'
// bits (never as a bare mask), one name or "-" per argument.
TEST(TranslatorOperations, FlagWordsHaveNames) {
  for (const Operation& op : operation_table())
    for (const OperationForm& form : op.forms) {
      std::string pattern = form.pattern;
      EXPECT_EQ(pattern.find("{p}"), std::string::npos) << op.name << ": " << pattern;
      size_t at = pattern.find("{p:");
      if (at == std::string::npos) continue;
      std::string list = pattern.substr(at + 3, pattern.find('}', at) - at - 3);
      size_t count = 0;
      for (size_t begin = 0; begin <= list.size(); count++) {
        size_t end = std::min(list.find(',', begin), list.size());
        std::string name = list.substr(begin, end - begin);
        EXPECT_TRUE(name == "-" || (!name.empty() && std::isupper(static_cast<unsigned char>(name[0]))))
            << op.name << ": '" << name << "'";
        begin = end + 1;
      }
      EXPECT_EQ(count, std::string(form.params).size()) << op.name << ": " << list;
    }
}

// A SUB named like a runtime operation takes every argument.
TEST(TranslatorErrors, ArgumentLeftOutOfASub) {
  Translation t = translate("t.bas", "SUB MOUSE_MOVE (a, b)\nEND SUB\nMOUSE_MOVE 1, , 2\n");
  EXPECT_EQ(t.error.substr(0, t.error.find('\n')), "t.bas:3:1: argument 2 of MOUSE_MOVE is missing");
}

}  // namespace
