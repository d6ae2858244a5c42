#include "operations.h"

#include <string_view>
#include <unordered_map>

namespace {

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
    {"TIMER", true, 's', {{"", "float(TIMER(0, 0))"}}},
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

    // ---- Statements with plain argument lists ----
    {"CLS", false, 0, {{"iu", "CLS({0}, {1}, {p})"}}},
    {"COLOR", false, 0, {{"uuu", "COLOR({0}, {1}, {2}, {p})"}}},
    {"LOCATE", false, 0, {{"iiiii", "LOCATE({0}, {1}, {2}, {3}, {4}, {p})"}}},
    {"SCREEN", false, 0, {{"iiiii", "SCREEN({0}, {1}, {2}, {3}, {4}, {p})"}}},
    {"WIDTH", false, 0, {{"ii", "WIDTH(0, {0}, {1}, {p})"}}},
    {"PCOPY", false, 0, {{"ii", "PCOPY({0}, {1})"}}},
    {"PALETTE", false, 0, {{"ii", "PALETTE({0}, {1}, {p} ? 1 : 0)"}}},
    {"VIEW PRINT", false, 0, {{"ii", "VIEW_PRINT({0}, {1}, {p})"}}},
    {"SLEEP", false, 0, {{"i", "SLEEP({0}, {p})"}}},
    {"CLOSE", false, 0, {{"i", "CLOSE({0}, {p})"}}},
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
    {"MOUSE_X", true, 's', {{"", "mouse_x()"}}},
    {"MOUSE_Y", true, 's', {{"", "mouse_y()"}}},
};

// The table by name, one index for functions and one for statements (a name may be both:
// the first entry of each kind wins).
struct Index {
  std::unordered_map<std::string_view, const Operation*> functions, statements;
  Index() {
    for (const Operation& op : TABLE) (op.is_function ? functions : statements).emplace(op.name, &op);
  }
};

const Operation* find(const std::string& name, bool function) {
  static const Index index;
  const auto& names = function ? index.functions : index.statements;
  auto it = names.find(std::string_view(name));
  return it == names.end() ? nullptr : it->second;
}

}  // namespace

const Operation* find_function(const std::string& name) { return find(name, true); }
const Operation* find_statement(const std::string& name) { return find(name, false); }
const std::vector<Operation>& operation_table() { return TABLE; }
