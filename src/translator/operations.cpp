/*
 * Keeps one constant table of the built-in functions and table-driven statements that the
 * translator turns into runtime calls, with a C++ call pattern for each argument-count form.
 * Lookups go through find, which on its first call builds a private Index of two hash maps from
 * name to entry, one for functions and one for statements, and reuses it afterwards. find_function
 * and find_statement choose which map to search, and operation_table exposes the whole vector. The
 * maps hold string_views of the literal names and pointers into TABLE, so they depend on TABLE
 * staying in place, which a const vector that is never resized ensures.
 */
#include "operations.h"

#include <string_view>
#include <unordered_map>

namespace {

// Each entry is {name, is_function, result code, forms}, and each form is {argument codes, call
// pattern, optional result override}. For MID$, MID$(a$, 2) matches the two-code form "$i" and
// becomes string_mid(a$, 2, 0, 0). MID$(a$, 2, 3) matches "$ii" and becomes string_mid(a$, 2, 3,
// 1), so the last argument is 0 or 1 depending on whether a length was written. TIMER's "d" form
// overrides the entry's 's' with 'd'. Statements carry result 0. A name may have one function
// entry and one statement entry, as SEEK, WRITE_IMAGE and BLOCK_BYTE do, because the two kinds are
// indexed separately.
const std::vector<Operation> TABLE = {
    // ---- Numeric functions ----
    {"ABS", true, '=', {{"n", "basic_abs({0})"}}},
    {"SGN", true, 'i', {{"n", "basic_sgn({0})"}}},
    {"INT", true, '=', {{"n", "basic_int({0})"}}},
    {"FIX", true, '=', {{"n", "basic_fix({0})"}}},
    {"CINT", true, 'i', {{"d", "to_integer({0})"}}},
    {"CLNG", true, 'l', {{"d", "to_long({0})"}}},
    {"CSNG", true, 's', {{"d", "to_single({0})"}}},
    {"CDBL", true, 'd', {{"d", "{0}"}}},
    {"SQR", true, 'f', {{"n", "basic_sqr({0})"}}},
    {"SIN", true, 'f', {{"n", "basic_sin({0})"}}},
    {"COS", true, 'f', {{"n", "basic_cos({0})"}}},
    {"TAN", true, 'f', {{"n", "basic_tan({0})"}}},
    {"ATN", true, 'f', {{"n", "basic_atn({0})"}}},
    {"LOG", true, 'f', {{"n", "basic_log({0})"}}},
    {"EXP", true, 'f', {{"n", "basic_exp({0})"}}},
    {"RND", true, 's', {{"", "RND()"}, {"s", "RND({0})"}}},
    {"TIMER", true, 's', {{"", "float(TIMER(0, 0))"}, {"d", "TIMER({0}, TIMER_ACCURACY)", 'd'}}},
    {"PMAP", true, 's', {{"si", "PMAP({0}, {1})"}}},
    {"POINT", true, 'd', {{"d", "POINT(double({0}))"}, {"ss", "POINT(float({0}), float({1}))"}}},
    // ---- Strings ----
    {"LEN", true, 'l', {{"$", "string_len({0})"}}},
    {"LEFT$", true, '$', {{"$i", "string_left({0}, {1})"}}},
    {"RIGHT$", true, '$', {{"$i", "string_right({0}, {1})"}}},
    {"MID$", true, '$', {{"$i", "string_mid({0}, {1}, 0, 0)"}, {"$ii", "string_mid({0}, {1}, {2}, 1)"}}},
    {"INSTR", true, 'l', {{"$$", "string_instr(1, {0}, {1}, 0)"}, {"i$$", "string_instr({0}, {1}, {2}, 1)"}}},
    {"LCASE$", true, '$', {{"$", "string_lower({0})"}}},
    {"UCASE$", true, '$', {{"$", "string_upper({0})"}}},
    {"LTRIM$", true, '$', {{"$", "string_ltrim({0})"}}},
    {"RTRIM$", true, '$', {{"$", "string_rtrim({0})"}}},
    {"SPACE$", true, '$', {{"i", "string_space({0})"}}},
    {"STRING$", true, '$', {{"ia", "string_of({0}, {1})"}}},
    {"CHR$", true, '$', {{"i", "string_chr({0})"}}},
    {"ASC", true, 'i', {{"$", "string_asc({0})"}}},
    {"STR$", true, '$', {{"n", "number_text({0})"}}},
    {"VAL", true, 'd', {{"$", "string_value({0})"}}},
    {"HEX$", true, '$', {{"n", "hex_text({0})"}}},
    {"OCT$", true, '$', {{"n", "octal_text({0})"}}},
    {"MKI$", true, '$', {{"i", "pack_int16({0})"}}},
    {"MKL$", true, '$', {{"i", "pack_int32({0})"}}},
    {"MKS$", true, '$', {{"s", "pack_single({0})"}}},
    {"MKD$", true, '$', {{"d", "pack_double({0})"}}},
    {"CVI", true, 'i', {{"$", "unpack_int16({0})"}}},
    {"CVL", true, 'l', {{"$", "unpack_int32({0})"}}},
    {"CVS", true, 's', {{"$", "unpack_single({0})"}}},
    {"CVD", true, 'd', {{"$", "unpack_double({0})"}}},
    {"DATE$", true, '$', {{"", "date_text()"}}},
    {"TIME$", true, '$', {{"", "time_text()"}}},
    {"COMMAND$", true, '$', {{"", "COMMAND()"}}},
    // ---- Keyboard, screen and files ----
    {"INKEY$", true, '$', {{"", "INKEY()"}}},
    {"INPUT$", true, '$', {{"i", "INPUT_STRING({0}, 0, 0)"}, {"ii", "INPUT_STRING({0}, {1}, 1)"}}},
    {"POS", true, 'i', {{"i", "POS({0})"}}},
    {"CSRLIN", true, 'i', {{"", "CSRLIN()"}}},
    {"FREEFILE", true, 'i', {{"", "FREEFILE()"}}},
    {"EOF", true, 'i', {{"i", "EOF_FUNCTION({0})"}}},
    {"LOF", true, 'l', {{"i", "int32_t(LOF({0}))"}}},
    {"LOC", true, 'l', {{"i", "int32_t(LOC({0}))"}}},
    {"SEEK", true, 'l', {{"i", "int32_t(SEEK_FUNCTION({0}))"}}},
    {"PEEK", true, 'i', {{"i", "basic_peek({0})"}}},
    // Statements whose arguments the parser reads itself (all required, or DEF SEG's one).
    {"SEEK", false, 0, {{"ii", "SEEK({0}, int64_t({1}))"}}},
    {"KEY", false, 0, {{"i$", "KEY_define({0}, {1})"}}},
    {"POKE", false, 0, {{"ii", "basic_poke({0}, {1})"}}},
    {"DEF SEG", false, 0, {{"i", "basic_def_seg({0}, {p:DEF_SEG_GIVEN})"}}},

    // ---- Statements with plain argument lists ----
    {"CLS", false, 0, {{"iu", "CLS({0}, {1}, {p:CLS_METHOD,CLS_FILL})"}}},
    {"COLOR", false, 0, {{"uuu", "COLOR({0}, {1}, {2}, {p:COLOR_FOREGROUND,COLOR_BACKGROUND,COLOR_BORDER})"}}},
    {"LOCATE", false, 0, {{"iiiii", "LOCATE({0}, {1}, {2}, {3}, {4}, {p:LOCATE_ROW,LOCATE_COLUMN,LOCATE_CURSOR,LOCATE_START,LOCATE_STOP})"}}},
    {"SCREEN", false, 0, {{"iiiii", "SCREEN({0}, {1}, {2}, {3}, {4}, {p:SCREEN_MODE,SCREEN_COLOUR_SWITCH,SCREEN_ACTIVE,SCREEN_VISUAL,SCREEN_LAST})"}}},
    {"WIDTH", false, 0, {{"ii", "WIDTH(0, {0}, {1}, {p:WIDTH_COLUMNS,WIDTH_ROWS})"}}},
    {"PCOPY", false, 0, {{"ii", "PCOPY({0}, {1})"}}},
    {"PALETTE", false, 0, {{"ii", "PALETTE({0}, {1}, {p:PALETTE_ENTRY,PALETTE_ENTRY})"}}},
    {"VIEW PRINT", false, 0, {{"ii", "VIEW_PRINT({0}, {1}, {p:VIEW_PRINT_LINES,VIEW_PRINT_LINES})"}}},
    {"SLEEP", false, 0, {{"i", "SLEEP({0}, {p:SLEEP_SECONDS})"}}},
    {"KILL", false, 0, {{"$", "KILL({0})"}}},
    {"DRAW", false, 0, {{"$", "DRAW({0})"}}},
    {"CHAIN", false, 0, {{"$", "chain_send({0})"}}},
    {"BEEP", false, 0, {{"", "print_text(literal(\"\\007\"), 0)"}}},
    {"TIMER ON", false, 0, {{"", "timer_on(0)"}}},
    {"TIMER OFF", false, 0, {{"", "timer_off(0)"}}},
    {"TIMER STOP", false, 0, {{"", "timer_stop(0)"}}},
    // Operations of the runtime without a statement of the classic dialect.
    {"DISPLAY_NOW", false, 0, {{"", "display_now()"}}},
    {"DISPLAY_AUTO", false, 0, {{"", "display_auto()"}}},
    {"FRAME_LIMIT", false, 0, {{"d", "frame_limit({0})"}}},
    {"DELAY", false, 0, {{"d", "delay_for({0})"}}},
    {"NEXT_KEY_HIT", true, 'l', {{"", "next_key_hit()"}}},
    // The mouse: MOUSE_NEXT steps to the next pointer event (-1, or 0 when none is waiting);
    // the others read the event stepped to.
    {"MOUSE_NEXT", true, 'l', {{"", "mouse_input()"}}},
    {"MOUSE_X", true, 's', {{"", "mouse_x()"}}},
    {"MOUSE_Y", true, 's', {{"", "mouse_y()"}}},
    {"MOUSE_BUTTON", true, 'l', {{"i", "mouse_button({0})"}}},
    {"MOUSE_WHEEL", true, 'l', {{"", "mouse_wheel()"}}},
    {"MOUSE_MOVEMENT_X", true, 'l', {{"", "mouse_movement_x()"}}},
    {"MOUSE_MOVEMENT_Y", true, 'l', {{"", "mouse_movement_y()"}}},
    {"MOUSE_MOVE", false, 0, {{"ii", "mouse_move({0}, {1})"}}},
    // 32-bit colour values; the last argument names an image (page or handle), else the
    // write page is meant.
    {"COLOUR_RGB", true, 'l', {{"iii", "int32_t(color_rgb({0}, {1}, {2}, 0, 0))"},
                               {"iiii", "int32_t(color_rgb({0}, {1}, {2}, {3}, IMAGE_GIVEN))"}}},
    {"COLOUR_RGBA", true, 'l', {{"iiii", "int32_t(color_rgba({0}, {1}, {2}, {3}, 0, 0))"},
                                {"iiiii", "int32_t(color_rgba({0}, {1}, {2}, {3}, {4}, IMAGE_GIVEN))"}}},
    {"COLOUR_RED", true, 'l', {{"u", "color_red({0}, 0, 0)"}, {"ui", "color_red({0}, {1}, IMAGE_GIVEN)"}}},
    {"COLOUR_GREEN", true, 'l', {{"u", "color_green({0}, 0, 0)"}, {"ui", "color_green({0}, {1}, IMAGE_GIVEN)"}}},
    {"COLOUR_BLUE", true, 'l', {{"u", "color_blue({0}, 0, 0)"}, {"ui", "color_blue({0}, {1}, IMAGE_GIVEN)"}}},
    {"COLOUR_ALPHA", true, 'l', {{"u", "color_alpha({0}, 0, 0)"}, {"ui", "color_alpha({0}, {1}, IMAGE_GIVEN)"}}},
    {"FOREGROUND_COLOUR", true, 'l', {{"", "int32_t(default_color(0, 0))"}, {"i", "int32_t(default_color({0}, IMAGE_GIVEN))"}}},
    {"BACKGROUND_COLOUR", true, 'l', {{"", "int32_t(background_color(0, 0))"}, {"i", "int32_t(background_color({0}, IMAGE_GIVEN))"}}},
    {"PALETTE_COLOUR", true, 'l', {{"i", "int32_t(palette_color({0}, 0, 0))"}, {"ii", "int32_t(palette_color({0}, {1}, IMAGE_GIVEN))"}}},
    {"PALETTE_COLOUR", false, 0, {{"iui", "set_palette_color({0}, {1}, {2}, {p:-,-,IMAGE_GIVEN})"}}},
    {"COPY_PALETTE", false, 0, {{"ii", "copy_palette({0}, {1}, {p:COPY_PALETTE_SOURCE,COPY_PALETTE_DESTINATION})"}}},
    {"TRANSPARENT_COLOUR", true, 'l', {{"", "clear_color(0, 0)"}, {"i", "clear_color({0}, IMAGE_GIVEN)"}}},
    {"TRANSPARENT_COLOUR", false, 0, {{"ui", "set_clear_color({0}, {1}, {p:CLEAR_COLOUR_GIVEN,CLEAR_IMAGE_GIVEN})"}}},
    {"SET_ALPHA", false, 0, {{"iuui", "set_alpha({0}, {1}, {2}, {3}, {p:-,ALPHA_COLOUR1,ALPHA_COLOUR2,ALPHA_IMAGE})"}}},
    {"BLEND_ON", false, 0, {{"i", "blend_on({0}, {p:IMAGE_GIVEN})"}}},
    {"BLEND_OFF", false, 0, {{"i", "blend_off_set({0}, {p:IMAGE_GIVEN})"}}},
    {"BLENDING", true, 'l', {{"", "blend_state(0, 0)"}, {"i", "blend_state({0}, IMAGE_GIVEN)"}}},
    {"PIXEL_BYTES", true, 'l', {{"", "pixel_size(0, 0)"}, {"i", "pixel_size({0}, IMAGE_GIVEN)"}}},
    // Images: new ones get negative handles; WRITE_IMAGE and READ_IMAGE choose where the
    // drawing statements draw and read (pages are 0 and up).
    {"IMAGE_NEW", true, 'l', {{"ii", "image_create({0}, {1}, 0, 0)"}, {"iii", "image_create({0}, {1}, {2}, IMAGE_MODE_GIVEN)"}}},
    {"IMAGE_COPY", true, 'l', {{"", "image_copy(0, 0)"}, {"i", "image_copy({0}, IMAGE_GIVEN)"}}},
    {"IMAGE_FREE", false, 0, {{"i", "image_free({0}, {p:IMAGE_GIVEN})"}}},
    {"IMAGE_WIDTH", true, 'l', {{"", "image_width(0, 0)"}, {"i", "image_width({0}, IMAGE_GIVEN)"}}},
    {"IMAGE_HEIGHT", true, 'l', {{"", "image_height(0, 0)"}, {"i", "image_height({0}, IMAGE_GIVEN)"}}},
    {"WRITE_IMAGE", false, 0, {{"i", "select_dest({0})"}}},
    {"READ_IMAGE", false, 0, {{"i", "select_source({0})"}}},
    {"WRITE_IMAGE", true, 'l', {{"", "dest_handle()"}}},
    {"READ_IMAGE", true, 'l', {{"", "source_handle()"}}},
    {"SHOWN_IMAGE", true, 'l', {{"", "display_handle()"}}},
    // Memory blocks held by number (0 after an error): new ones, or over an image's pixels;
    // values read and written at an offset from the block's first byte.
    {"BLOCK_NEW", true, 'l', {{"i", "mem_block_new({0})"}}},
    {"BLOCK_OF_IMAGE", true, 'l', {{"", "mem_block_image(0, 0)"}, {"i", "mem_block_image({0}, IMAGE_GIVEN)"}}},
    {"BLOCK_FREE", false, 0, {{"i", "mem_block_free({0})"}}},
    {"BLOCK_VALID", true, 'i', {{"i", "int16_t(mem_block_exists({0}))"}}},
    {"BLOCK_SIZE", true, 'd', {{"i", "mem_block_size({0})"}}},
    {"BLOCK_BYTE", true, 'l', {{"ii", "mem_block_byte({0}, {1})"}}},
    {"BLOCK_INTEGER", true, 'i', {{"ii", "mem_block_integer({0}, {1})"}}},
    {"BLOCK_LONG", true, 'l', {{"ii", "mem_block_long({0}, {1})"}}},
    {"BLOCK_SINGLE", true, 's', {{"ii", "mem_block_single({0}, {1})"}}},
    {"BLOCK_DOUBLE", true, 'd', {{"ii", "mem_block_double({0}, {1})"}}},
    {"BLOCK_BYTE", false, 0, {{"iii", "mem_block_set_byte({0}, {1}, {2})"}}},
    {"BLOCK_INTEGER", false, 0, {{"iii", "mem_block_set_integer({0}, {1}, to_integer({2}))"}}},
    {"BLOCK_LONG", false, 0, {{"iii", "mem_block_set_long({0}, {1}, {2})"}}},
    {"BLOCK_SINGLE", false, 0, {{"iis", "mem_block_set_single({0}, {1}, {2})"}}},
    {"BLOCK_DOUBLE", false, 0, {{"iid", "mem_block_set_double({0}, {1}, {2})"}}},
    {"BLOCK_FILL", false, 0, {{"iiii", "mem_block_fill({0}, {1}, {2}, {3})"}}},
    {"BLOCK_COPY", false, 0, {{"iiiii", "mem_block_copy({0}, {1}, {2}, {3}, {4})"}}},
    // Text on pixel pages: drawn at a graphics point, and which colours its glyphs draw
    // (1 glyph and background, 2 the glyph only, 3 the background only).
    {"TEXT_AT", false, 0, {{"ss$i", "print_at_point({0}, {1}, {2}, {3}, {p:-,-,-,AT_POINT_IMAGE})"}}},
    {"GLYPH_MODE", false, 0, {{"ii", "set_print_mode({0}, {1}, {p:-,IMAGE_GIVEN})"}}},
};

// The table by name, one index for functions and one for statements (a name may be both:
// the first entry of each kind wins).
struct Index {
  // Keys are views of the entries' name literals, which live for the whole program, so no string
  // is copied. Values point into TABLE, whose const vector is never resized, so the pointers stay
  // valid.
  std::unordered_map<std::string_view, const Operation*> functions, statements;
  // Runs only once, from the first find call, and walks TABLE in declaration order, so the
  // position of an entry in the table decides which of two same-kind entries with one name is
  // indexed.
  Index() {
    // emplace leaves an existing key untouched, which is why the earlier entry is the one found.
    // is_function alone picks the map, so SEEK's function entry (a LONG result) goes into one map
    // and its statement entry (two required arguments) into the other.
    for (const Operation& op : TABLE) (op.is_function ? functions : statements).emplace(op.name, &op);
  }
};

// Shared by both public lookups. The match is exact and case-sensitive on the whole name, so a
// name is found only in the table's upper-case spelling, including any suffix such as the $ of
// "LEFT$". Two-word statements use a single space, as in "VIEW PRINT".
const Operation* find(const std::string& name, bool function) {
  // A function-local static is built on the first call and reused afterwards. The language makes
  // that initialization happen once even under concurrent calls, and no map is built until a name
  // is first looked up.
  static const Index index;
  const auto& names = function ? index.functions : index.statements;
  // The view only borrows the caller's string for this one lookup; nothing keeps it after find
  // returns.
  auto it = names.find(std::string_view(name));
  // nullptr means the name has no entry of the requested kind. find("SEEK", true) and find("SEEK",
  // false) both succeed, while find("CLS", true) returns nullptr because CLS is only a statement.
  return it == names.end() ? nullptr : it->second;
}

}  // namespace

// Entry for a built-in that yields a value, or nullptr. The pointer stays valid for the program's
// life because it points into TABLE.
const Operation* find_function(const std::string& name) { return find(name, true); }
// Entry for a table statement, or nullptr. MOUSE_NEXT, for example, is found only as a function,
// so this returns nullptr for it.
const Operation* find_statement(const std::string& name) { return find(name, false); }
// The whole table in declaration order, including any entry the index shadows because an earlier
// one has the same name and kind.
const std::vector<Operation>& operation_table() { return TABLE; }
