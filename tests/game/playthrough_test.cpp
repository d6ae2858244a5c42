// Playthroughs of the game without a window: keys in, screens out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game_harness.h"
#include "run/program_module.h"

namespace {

const char* const kBackyard = "You are standing in your backyard. The smell of death lingering";
const char* const kPath = "With every step you take, you feel as if you are being watched.";
const char* const kAlley = "You are standing in the back alley which cuts across the swamp.";
const char* const kRiverBed = "You are standing at what was river bed. But the recent heat wave";
const char* const kStench = "A strong smell which could only be described as the smell of death";
const char* const kWidows = "Large weeping widows forge a wall along the muddy path. Whatever is";
const char* const kNest = "You notice a large field of crushed grass, as if whatever it is you";
const char* const kClearing = "The creature emerges from the brush and let's out a mighty scream";

const std::string kLeftArm = "*---------------------------------* ";
const std::string kRightArm = " *------------------------------------*";

std::string compass_middle(bool west, bool east) {
  return kLeftArm + (west ? "W" : " ") + " + " + (east ? "E" : " ") + kRightArm;
}

#define ASSERT_SCREEN(cond, play) ASSERT_TRUE(cond) << (play).screen()

// The main module's dawn_time, the moment the night ends.
double& dawn_time() { return *static_cast<double*>(program_variable("dawn_time").storage); }

// From the first prompt along the path to the creature's clearing, each room checked.
::testing::AssertionResult walk_to_clearing(Playthrough& play) {
  const std::pair<const char*, const char*> steps[] = {
      {"E", kPath}, {"S", kAlley}, {"E", kStench}, {"S", kWidows}, {"S", kNest}, {"W", kClearing}};
  for (const auto& [cmd, line] : steps)
    if (!play.move(cmd, line)) return ::testing::AssertionFailure() << "moving " << cmd;
  return ::testing::AssertionSuccess();
}

TEST(Introduction, ThreeLinesWithoutAGapThenTheFirstLocation) {
  Playthrough play;
  ASSERT_SCREEN(play.wait_row_prefix(5, "Do you have what it takes"), play);
  const std::vector<std::string> expected = {
      "",
      "",
      "You return home from a hard day at work when you hear someone or something",
      "lurking in the darkness. It's as if whatever it is, is lurking in your backyard.",
      "Do you have what it takes to findout just who or what is lurking back there?",
      "",
  };
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(play.last_rows[i], row80(expected[i])) << "row " << i + 1;
  }
  ASSERT_SCREEN(play.key_until('1', 20, kBackyard), play);
}

TEST(LocationScreen, BackyardTitleBlockCompassHintAndPrompt) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.wait_row_prefix(2, std::string(31, ' ') + "   9:"), play);
  ASSERT_SCREEN(play.wait_row_prefix(22, "> "), play);
  const std::vector<std::string> expected = {
      "",
      "",  // the clock, checked below
      "",
      "",
      "",
      std::string(29, ' ') + "Howl in the Hollow",
      "",
      std::string(33, ' ') + "Written by",
      "",
      std::string(33, ' ') + "Ada Brambly",
      "",
      std::string(29, ' ') + "(c) 2026 Howl Team",
      "",
      "",
      compass_middle(false, true),
      "",
      "",
      "If you are stuck just type HELP.",
      "",
      kBackyard,
      "in the air.",
      "> ",
  };
  for (size_t i = 0; i < expected.size(); i++) {
    if (i == 1) continue;
    EXPECT_EQ(play.last_rows[i], row80(expected[i])) << "row " << i + 1;
  }
  // The clock: a little under ten minutes, columns 32 to 42 of row 2.
  EXPECT_EQ(play.last_rows[1].substr(0, 31), std::string(31, ' '));
  EXPECT_EQ(play.last_rows[1].substr(31, 5), "   9:");
  EXPECT_EQ(play.last_rows[1][38], '.');
}

struct CompassCase {
  const char* name;
  std::vector<std::string> path;
  const char* description;
  const char* second_line;  // nullptr for a one-line description
  bool north, west, east, south;
};

TEST(LocationScreen, CompassOfAlleyNestAndClearing) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  const std::vector<CompassCase> cases = {
      {"alley", {"E", "S"}, kAlley, nullptr, true, false, true, true},
      {"nest", {"E", "S", "S"}, kNest, "are following has made it's nesting grounds here!", true,
       true, false, false},
      {"clearing", {"W"}, kClearing, "of anger...what will you do?", false, false, true, false},
  };
  // Walk 1 -> 2 -> 3, then 3 -> 5 -> 6 -> 7, then 7 -> 8.
  const std::vector<std::vector<std::pair<std::string, const char*>>> walks = {
      {{"E", kPath}, {"S", kAlley}},
      {{"E", kStench}, {"S", kWidows}, {"S", kNest}},
      {{"W", kClearing}},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    for (const auto& [cmd, line] : walks[i]) ASSERT_SCREEN(play.move(cmd, line), play);
    const CompassCase& c = cases[i];
    const std::string spaces(38, ' ');
    EXPECT_EQ(play.last_rows[13], row80(spaces + (c.north ? "N" : ""))) << c.name;
    EXPECT_EQ(play.last_rows[14], compass_middle(c.west, c.east)) << c.name;
    EXPECT_EQ(play.last_rows[15], row80(spaces + (c.south ? "S" : ""))) << c.name;
    int prompt_row = c.second_line ? 22 : 21;
    if (c.second_line) {
      EXPECT_EQ(play.last_rows[20], row80(c.second_line)) << c.name;
    }
    ASSERT_SCREEN(play.wait_row(prompt_row, "> "), play) << c.name;
  }
}

TEST(Commands, HelpNeedsTwoKeysInventoryOne) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.command("help"), play);
  ASSERT_SCREEN(play.wait_row(13, "PRESS ANY KEY..."), play);
  const std::vector<std::string> help = {
      "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...",
      "",
      "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
      "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
      "USE (OBJECT)                 - USE AN OBJECT",
      "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT",
      "INVENTORY                    - VIEW YOUR INVENTORY",
      "DRINK                        - DRINK BEER",
      "UNLOCK                       - UNLOCK DOOR",
      "HELP                         - VIEW THIS SCREEN",
      "END                          - END GAME",
      "",
      "PRESS ANY KEY...",
  };
  for (size_t i = 0; i < help.size(); i++) {
    EXPECT_EQ(play.last_rows[i], row80(help[i])) << "row " << i + 1;
    if (i >= 2 && i <= 10) {
      EXPECT_EQ(play.last_rows[i][29], '-') << "row " << i + 1;
    }
  }
  // The first key ends SLEEP and is drained; the screen stays.
  play.key('1');
  EXPECT_FALSE(play.wait_row_prefix(20, kBackyard, 600)) << play.screen();
  EXPECT_EQ(play.last_rows[12], row80("PRESS ANY KEY..."));
  play.key('1');
  ASSERT_SCREEN(play.wait_row_prefix(20, kBackyard), play);

  // The keys typed at the prompt are drained: one key leaves the inventory.
  ASSERT_SCREEN(play.command("I"), play);
  ASSERT_SCREEN(play.wait_row(5, "PRESS ANY KEY..."), play);
  EXPECT_EQ(play.last_rows[0], row80("INVENTORY..."));
  EXPECT_EQ(play.last_rows[2], row80("A wooden bat from a local sporting goods storee."));
  play.key('1');
  ASSERT_SCREEN(play.wait_row_prefix(20, kBackyard), play);
}

TEST(Commands, EveryMoveRuleInOrder) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  const std::vector<std::pair<std::string, const char*>> walk = {
      {"WEST", kBackyard},     // no rule: nothing happens, the screen is drawn again
      {"GO EAST", kPath},      // 120: 1 -> 2
      {"W", kBackyard},        // 131: 2 -> 1
      {"EAST", kPath},         // 120
      {"GO SOUTH", kAlley},    // 125: 2 -> 3
      {"S", kRiverBed},        // 126: 3 -> 4
      {"NORTH", kAlley},       // 114: 4 -> 3, not on to 2
      {"GO NORTH", kPath},     // 115: 3 -> 2
      {"SOUTH", kAlley},       // 125
      {"E", kStench},          // 121: 3 -> 5
      {"GO WEST", kAlley},     // 132: 5 -> 3
      {"E", kStench},          // 121
      {"S", kWidows},          // 127: 5 -> 6
      {"N", kStench},          // 117: 6 -> 5
      {"S", kWidows},          // 127
      {"S", kNest},            // 128: 6 -> 7
      {"N", kWidows},          // 116: 7 -> 6
      {"S", kNest},            // 128
      {"W", kClearing},        // 133: 7 -> 8
      {"E", kNest},            // 122: 8 -> 7
  };
  for (const auto& [cmd, line] : walk) ASSERT_SCREEN(play.move(cmd, line), play) << cmd;
}

TEST(Commands, NormalisingTypingAndBackspace) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.move("E", kPath), play);
  ASSERT_SCREEN(play.move("S", kAlley), play);
  // Two spaces inside the line match nothing; the next move shows where the player is.
  ASSERT_SCREEN(play.move("GO  NORTH", kAlley), play);
  ASSERT_SCREEN(play.move("S", kRiverBed), play);
  // Small letters become capitals, the spaces around are trimmed.
  ASSERT_SCREEN(play.move("  north  ", kAlley), play);
  // Backspace on the empty line does nothing; later it removes the last letter.
  ASSERT_SCREEN(play.command("X"), play);  // unmatched: the prompt comes back
  ASSERT_SCREEN(play.prompt_ready(), play);
  play.key(8);
  play.type("nx");
  play.key(8);
  ASSERT_SCREEN(play.wait_echo("N", 3000), play);
  play.key(13);
  ASSERT_SCREEN(play.wait_row_prefix(20, kPath), play);
  // Digits and punctuation are not typed; the line shows in capitals.
  ASSERT_SCREEN(play.prompt_ready(), play);
  play.type("use 1,bat!");
  ASSERT_SCREEN(play.wait_row(21, "> USE BAT"), play);
  play.key(8);
  ASSERT_SCREEN(play.wait_row(21, "> USE BA"), play);
}

// A line longer than the rest of the prompt row is shown from column 1 of the next row and
// wraps there; it has no length limit and, matching nothing, leaves the player in place.
TEST(Commands, LongLineWrapsAndMatchesNothing) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.prompt_ready(), play);
  play.type(std::string(100, 'e'));
  ASSERT_SCREEN(play.wait_row(24, std::string(20, 'E'), 15000), play);
  EXPECT_EQ(play.last_rows[21], row80("> "));
  EXPECT_EQ(play.last_rows[22], std::string(80, 'E'));
  play.key(13);
  ASSERT_SCREEN(play.wait_row(23, ""), play);
  ASSERT_SCREEN(play.wait_row_prefix(20, kBackyard), play);
  ASSERT_SCREEN(play.wait_row(22, "> "), play);
}

TEST(Endings, VictoryAfterTheSwingScreen) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(walk_to_clearing(play), play);
  ASSERT_SCREEN(play.command("use bat"), play);
  ASSERT_SCREEN(play.wait_row(2, "a kid."), play);
  EXPECT_EQ(play.last_rows[0],
            row80("You swing it and have the memories of playing ball when you were"));
  ASSERT_SCREEN(play.key_until('1', 1, "As you swing the bat"), play);
  const std::vector<std::string> victory = {
      "As you swing the bat, the monster doesn't move fast enough.",
      "The bat breaks in two and the monster drops to the ground.",
      "You return home, not sure of what had just happened. What a",
      "way to end a Friday night.",
  };
  for (size_t i = 0; i < victory.size(); i++) EXPECT_EQ(play.last_rows[i], row80(victory[i]));
  EXPECT_EQ(frame_row_colour(1), 0xFF00AA00u);  // colour 2
  // Statement 220 waits for a new key, then END shows its message and waits for another.
  EXPECT_FALSE(play.wait_row_prefix(30, "Press any key to continue", 500));
  ASSERT_SCREEN(play.key_until('1', 30, "Press any key to continue"), play);
  EXPECT_FALSE(play.parked());
  EXPECT_TRUE(play.keys_until_parked());
}

TEST(Endings, CaughtShowsEndsMessageWithoutAnotherKey) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(walk_to_clearing(play), play);
  // Outside the clearing these do nothing; here they are the encounter.
  ASSERT_SCREEN(play.command("EXAMINE SWAMP MONSTER"), play);
  ASSERT_SCREEN(play.wait_row(3, "filled with razor sharp teeth."), play);
  ASSERT_SCREEN(play.key_until('1', 20, kClearing), play);
  ASSERT_SCREEN(play.command("RUN AWAY"), play);
  ASSERT_SCREEN(play.wait_row(30, "Press any key to continue"), play);
  const std::vector<std::string> caught = {
      "You drop the bat and quickly make a break for it. Your heart",
      "is pounding a mile a minute and before you know it, you trip",
      "and fall into a puddle of merky water. The monster jumps on",
      "you on devours your soul.",
  };
  for (size_t i = 0; i < caught.size(); i++) {
    EXPECT_EQ(play.last_rows[i], row80(caught[i])) << play.screen();
  }
  for (size_t i = 4; i < 29; i++) EXPECT_EQ(play.last_rows[i], row80("")) << "row " << i + 1;
  EXPECT_EQ(frame_row_colour(1), 0xFF00AA00u);
  EXPECT_TRUE(play.keys_until_parked());
}

TEST(Endings, EncounterCommandsOutsideTheClearingDoNothing) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.move("RUN AWAY", kBackyard), play);
  ASSERT_SCREEN(play.move("EXAMINE SWAMP MONSTER", kBackyard), play);
  ASSERT_SCREEN(play.command("EXAMINE BAT"), play);
  ASSERT_SCREEN(play.wait_row(2, "sporting goods store."), play);
  ASSERT_SCREEN(play.key_until('1', 20, kBackyard), play);
  ASSERT_SCREEN(play.command("USE BAT"), play);
  ASSERT_SCREEN(play.wait_row(2, "a kid."), play);
  ASSERT_SCREEN(play.key_until('1', 20, kBackyard), play);
  ASSERT_SCREEN(play.move("QUIT", ""), play);
  ASSERT_SCREEN(play.wait_row(30, "Press any key to continue"), play);
  EXPECT_TRUE(play.keys_until_parked());
}

// The clock as the prompt prints it, for a time left that is not a tie of the rounding.
std::string clock_text(long double left) {
  long double minutes = truncl(left / 60);
  char text[32];
  std::snprintf(text, sizeof text, " %3d:%6.3f", int(minutes), double(left - minutes * 60));
  return text;
}

// The prompt runs on a frozen clock: every jump of the clock runs exactly one cycle of it,
// which reads TIMER at the new tick and shows its clock.
TEST(NightClock, TextsForTheTimeLeft) {
#if defined(__SANITIZE_THREAD__)
  // The cases move dawn_time, a variable of the running program, from the test thread:
  // a shortcut the thread checker rightly reports. The Release and ASan runs cover it.
  GTEST_SKIP() << "writes a program variable from outside the program thread";
#endif
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.wait_row_prefix(22, "> "), play);
  const double dawn = dawn_time();
  int64_t tick = test_clock_now() + 1000;
  test_clock_set_frozen(tick);
  const long double left = (long double)dawn - (long double)timer_at_tick(tick);
  ASSERT_GT(left, 500);
  ASSERT_SCREEN(play.wait_row(2, std::string(31, ' ') + clock_text(left)), play);

  struct Case {
    long double left;
    const char* text;
  };
  const Case cases[] = {{600, "  10: 0.000"},
                        {0.4L, "   0: 0.400"},
                        // the SINGLE nearest 59.9995 is 59.99950027..., which rounds up to
                        // 60 seconds while the minutes stay 0
                        {59.9995L, "   0:60.000"},
                        {539.9995L, "   8:60.000"},
                        {65.5L, "   1: 5.500"}};
  for (const Case& c : cases) {
    // A tick whose TIMER value is a multiple of 1/8 s is exact in binary, so that dawn_time
    // minus TIMER is exactly the time left intended.
    tick += 1000;
    while (std::fmod(timer_at_tick(tick) * 8, 1.0) != 0) tick++;
    dawn_time() = timer_at_tick(tick) + double(c.left);
    test_clock_set_frozen(tick);
    ASSERT_SCREEN(play.wait_row(2, std::string(31, ' ') + c.text), play) << c.text;
  }
}

TEST(NightClock, SunriseWhileTyping) {
  Playthrough play;
  ASSERT_SCREEN(play.to_first_prompt(), play);
  ASSERT_SCREEN(play.prompt_ready(), play);
  play.type("use");
  ASSERT_SCREEN(play.wait_row(22, "> USE"), play);
  test_clock_jump(600000);
  ASSERT_SCREEN(play.wait_row(30, "Press any key to continue"), play);
  EXPECT_EQ(play.last_rows[0],
            row80("The sun rises and the monster runs back into the wild. You lose the"));
  EXPECT_EQ(play.last_rows[1],
            row80("chance in witnessing this marvel of evolution. Probably for the better."));
  for (size_t i = 2; i < 29; i++) EXPECT_EQ(play.last_rows[i], row80("")) << "row " << i + 1;
  EXPECT_EQ(frame_row_colour(1), 0xFFAAAAAAu);  // colour 7
  EXPECT_TRUE(play.keys_until_parked());
}

}  // namespace
