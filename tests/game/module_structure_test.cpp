// The game's module as the translator wrote it from howl.bas: the call sites and their
// return-point codes, the dispatch of every RETURN, the main module's variables and their
// types, and the line numbers its statement checks carry.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string module_text() {
  std::ifstream in(HOWL_GAME_MODULE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text from `from` up to the next function that starts in column 0.
std::string function_text(const std::string& text, const std::string& from) {
  size_t start = text.find(from);
  if (start == std::string::npos) return "";
  size_t end = text.find("\n}\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::set<int> numbers(const std::vector<std::pair<int, int>>& ranges) {
  std::set<int> out;
  for (auto [first, last] : ranges)
    for (int n = first; n <= last; n++) out.insert(n);
  return out;
}

// Every line number an event check carries in `text`.
std::set<int> checked_lines(const std::string& text) {
  static const std::regex check(R"((?:statement_end\(|statement_end_temps\(mark, |if_line\()(\d+))");
  std::set<int> out;
  for (std::sregex_iterator it(text.begin(), text.end(), check), end; it != end; ++it)
    out.insert(std::stoi((*it)[1]));
  return out;
}

class GameModule : public ::testing::Test {
 protected:
  void SetUp() override {
    text = module_text();
    ASSERT_FALSE(text.empty()) << "cannot read " << HOWL_GAME_MODULE;
    main_module = function_text(text, "void program_main() {");
    timed_prompt = function_text(text, "RtString* function_read_timed_command");
    ASSERT_FALSE(main_module.empty());
    ASSERT_FALSE(timed_prompt.empty());
  }
  std::string text, main_module, timed_prompt;
};

// Codes 1 and 2 call describe_location (66) and take_command (78) from 62 and 63; codes 3
// to 10 call the texts of locations 1 to 8 from 67 to 74. Each resumes after its call.
TEST_F(GameModule, CallSitesPushTheirReturnCodes) {
  struct Site {
    int code, line, entry;
  };
  const Site sites[] = {{1, 62, 66},  {2, 63, 78},  {3, 67, 174}, {4, 68, 179},  {5, 69, 183},
                        {6, 70, 187}, {7, 71, 192}, {8, 72, 197}, {9, 73, 202}, {10, 74, 207}};
  static const std::regex push(
      R"(return_point_push\((\d+)\);\s*goto line_(\d+);\s*return_(\d+):\s*statement_end\((\d+)\);)");
  std::map<int, Site> found;
  for (std::sregex_iterator it(main_module.begin(), main_module.end(), push), end; it != end; ++it) {
    const auto& m = *it;
    int code = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[3]), code) << "the call with code " << code << " resumes elsewhere";
    found[code] = {code, std::stoi(m[4]), std::stoi(m[2])};
  }
  ASSERT_EQ(found.size(), std::size(sites));
  for (const Site& s : sites) {
    EXPECT_EQ(found[s.code].line, s.line) << "code " << s.code;
    EXPECT_EQ(found[s.code].entry, s.entry) << "code " << s.code;
  }
  EXPECT_EQ(timed_prompt.find("return_point_push"), std::string::npos);
}

// Every RETURN goes through the one dispatch, which knows all eleven codes; with an empty
// stack the pop raises "RETURN without GOSUB" and the statement's check reports it.
TEST_F(GameModule, EveryReturnDispatchesOverAllCodes) {
  static const std::regex ret(
      R"(if \(return_point_depth\(\) > 0\) goto return_to_call_site;\s*return_point_pop\(\);\s*statement_end\((\d+)\);)");
  std::set<int> returns;
  for (std::sregex_iterator it(main_module.begin(), main_module.end(), ret), end; it != end; ++it)
    returns.insert(std::stoi((*it)[1]));
  EXPECT_EQ(returns, (std::set<int>{76, 172, 177, 181, 185, 190, 195, 200, 205, 210}));

  size_t at = main_module.find("return_to_call_site:\n  switch (return_point_pop()) {");
  ASSERT_NE(at, std::string::npos);
  std::string dispatch = main_module.substr(at, main_module.find("default:", at) - at);
  EXPECT_NE(dispatch.find("case 0: program_end();"), std::string::npos) << dispatch;
  for (int code = 1; code <= 10; code++)
    EXPECT_NE(dispatch.find("case " + std::to_string(code) + ": goto return_" + std::to_string(code) + ";"),
              std::string::npos)
        << dispatch;
}

// The main module's variables with their types; exits is an array 1 TO 8 of strings.
TEST_F(GameModule, MainModuleVariablesAndTypes) {
  static const std::regex entry(R"re(\{"([a-z_()]+)", (TYPE_\w+), &?module\.(\w+)\},)re");
  std::map<std::string, std::pair<std::string, std::string>> variables;
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
    variables[(*it)[1]] = {(*it)[2], (*it)[3]};
  const std::map<std::string, std::string> expected = {
      {"room", "TYPE_SINGLE"},         {"has_bat", "TYPE_SINGLE"},
      {"night_minutes", "TYPE_SINGLE"}, {"night_seconds", "TYPE_SINGLE"},
      {"night_length", "TYPE_SINGLE"},  {"dawn_time", "TYPE_DOUBLE"},
      {"exits()", "TYPE_STRING"},       {"command", "TYPE_STRING"}};
  ASSERT_EQ(variables.size(), expected.size());
  for (const auto& [name, type] : expected) EXPECT_EQ(variables[name].first, type) << name;
  EXPECT_NE(main_module.find("array_dim(" + variables["exits()"].second + ", 1, 1, 8);\n  statement_end(15);"),
            std::string::npos);
}

// The checks carry the statement numbers of the game: 1 to 232 in the main module, 235 to
// 275 in read_timed_command. END (83, 221, 232, 275) ends the program and has no check.
TEST_F(GameModule, ChecksCarryTheStatementNumbers) {
  const std::set<int> main_lines = numbers(
      {{1, 1},     {3, 3},     {6, 8},     {10, 13},   {15, 23},   {25, 30},   {32, 33},
       {35, 63},   {66, 74},   {76, 76},   {78, 82},   {85, 101},  {103, 111}, {113, 117},
       {119, 122}, {124, 128}, {130, 133}, {136, 141}, {143, 149}, {151, 156}, {158, 160},
       {164, 166}, {171, 172}, {174, 177}, {179, 181}, {183, 185}, {187, 190}, {192, 195},
       {197, 200}, {202, 205}, {207, 210}, {212, 220}, {223, 231}});
  const std::set<int> function_lines =
      numbers({{235, 238}, {240, 243}, {245, 248}, {250, 254}, {258, 263}, {265, 267}, {270, 274}});
  EXPECT_EQ(checked_lines(main_module), main_lines);
  EXPECT_EQ(checked_lines(timed_prompt), function_lines);
}

}  // namespace
