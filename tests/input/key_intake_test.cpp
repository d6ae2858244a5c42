// Key presses as the window layer delivers them, through to INKEY$, next_key_hit and the
// shift bytes: one table of cases, each a sequence of notifications with modifier states.
#include <functional>

#include "frame/error_codes.h"
#include "input_fixture.h"

namespace {

// FreeGLUT special-key numbers and modifier bits used below.
constexpr int F1 = 1, LEFT = 100, UP = 101, RIGHT = 102, DOWN = 103, INSERT = 108;
constexpr int LSHIFT = 112, LCTRL = 114, LALT = 116;
constexpr int SHIFT = 1, CTRL = 2, ALT = 4;

// One notification from the window layer. kind chooses the entry point run calls; a is the
// character, special-key number or hook code; down tells a press from a release. mods is passed
// only for character keys.
struct Act {
  enum Kind { chr, special, hook } kind;
  int a;
  bool down;
  int mods;
};

Act char_down(int k, int mods = 0) { return {Act::chr, k, true, mods}; }
Act char_up(int k, int mods = 0) { return {Act::chr, k, false, mods}; }
Act special_down(int k) { return {Act::special, k, true, 0}; }
Act special_up(int k) { return {Act::special, k, false, 0}; }
// Hook notifications go through window_event_hook with kind 2, passing 1 for a press and -1 for a
// release.
Act hook_key(int code, bool down) { return {Act::hook, code, down, 0}; }

// A character typed while a modifier key is held: modifier down, key down and up, modifier up.
std::vector<Act> with_mod(int special, int mods, int k) {
  return {special_down(special), char_down(k, mods), char_up(k, mods), special_up(special)};
}
// tap sends no modifier-key events, so a modifier appears only through the mods bits. with_mod and
// special_with_mod also press and release the modifier key itself.
std::vector<Act> tap(int k, int mods = 0) { return {char_down(k, mods), char_up(k, mods)}; }
std::vector<Act> tap_special(int k) { return {special_down(k), special_up(k)}; }
std::vector<Act> special_with_mod(int mod, int k) {
  return {special_down(mod), special_down(k), special_up(k), special_up(mod)};
}

// Each hook notification must return 0, meaning it was handled. The ignored cases at 366 and 367
// return -1 instead.
void run(const Act& act) {
  switch (act.kind) {
    case Act::chr: on_char_key(act.a, act.down, act.mods); break;
    case Act::special: on_special_key(act.a, act.down); break;
    case Act::hook: EXPECT_EQ(window_event_hook(2, act.a, act.down ? 1 : -1), 0); break;
  }
}

// Extended keys are expected as a zero byte followed by a second byte. This builder keeps that
// leading zero, which a char* constructor would treat as the end of the string.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(char(c));
  return s;
}

// setup runs before acts. inkey lists the INKEY$ strings in order. hits lists the key-hit codes,
// positive for presses and negative for releases. check runs after both queues are drained, for
// state the queues do not show.
struct Case {
  const char* name;
  std::function<void()> setup;
  std::vector<Act> acts;
  std::vector<std::string> inkey;
  std::vector<int32_t> hits;
  std::function<void()> check;
};

// The table is built on the first call and kept, because the instantiation, the name generator and
// each test all index into it by position.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"a", {}, tap('a'), {"a"}, {97, -97}, {}},
      {"shift a", {}, with_mod(LSHIFT, SHIFT, 'A'), {"A"}, {100304, 65, -65, -100304}, {}},
      {"shift released before the letter releases the letter typed",
       {},
       {special_down(LSHIFT), char_down('A', SHIFT), special_up(LSHIFT), char_up('a')},
       {"A"},
       {100304, 65, -100304, -65},
       [] { EXPECT_FALSE(key_held('A')); }},
      {"ctrl A is the letter in the ring", {}, with_mod(LCTRL, CTRL, 1), {bytes({1})},
       {100306, 97, -97, -100306}, {}},
      {"ctrl 2", {}, with_mod(LCTRL, CTRL, '2'), {bytes({0, 3})}, {100306, 50, -50, -100306}, {}},
      {"NUL", {}, tap(0), {bytes({0})}, {200013, -200013}, {}},
      {"alt x", {}, with_mod(LALT, ALT, 'x'), {bytes({0, '-'})}, {100308, 120, -120, -100308}, {}},
      {"enter", {}, tap(13), {"\r"}, {13, -13}, {}},
      {"backspace", {}, tap(8), {"\b"}, {8, -8}, {}},
      {"esc", {}, tap(27), {"\x1b"}, {27, -27}, {}},
      {"tab", {}, tap(9), {"\t"}, {9, -9}, {}},
      {"shift tab", {}, with_mod(LSHIFT, SHIFT, 9), {bytes({0, 15})}, {100304, 9, -9, -100304}, {}},
      {"F1", {}, tap_special(F1), {bytes({0, ';'})}, {15104, -15104}, {}},
      {"shift F1", {}, special_with_mod(LSHIFT, F1), {bytes({0, 'T'})},
       {100304, 15104, -15104, -100304}, {}},
      {"ctrl F1", {}, special_with_mod(LCTRL, F1), {bytes({0, '^'})},
       {100306, 15104, -15104, -100306}, {}},
      {"alt F1", {}, special_with_mod(LALT, F1), {bytes({0, 'h'})},
       {100308, 15104, -15104, -100308}, {}},
      {"arrows",
       {},
       {special_down(UP), special_up(UP), special_down(DOWN), special_up(DOWN),
        special_down(LEFT), special_up(LEFT), special_down(RIGHT), special_up(RIGHT)},
       {bytes({0, 'H'}), bytes({0, 'P'}), bytes({0, 'K'}), bytes({0, 'M'})},
       {18432, -18432, 20480, -20480, 19200, -19200, 19712, -19712},
       {}},
      {"delete arrives as character 127", {}, tap(127), {bytes({0, 'S'})}, {21248, -21248}, {}},
      {"left shift sets bit 1 of 0x417 while held",
       {},
       {special_down(LSHIFT)},
       {},
       {100304},
       [] {
         // The release is sent only after the test body has drained the ring, so its -100304 code
         // is read here directly.
         EXPECT_EQ(low_memory[0x417], 0x02);
         on_special_key(LSHIFT, false);
         EXPECT_EQ(low_memory[0x417], 0x00);
         EXPECT_EQ(next_key_hit(), -100304);
       }},
      {"insert toggles on presses that are not repeats",
       {},
       {special_down(INSERT), special_down(INSERT), special_up(INSERT)},
       {bytes({0, 'R'}), bytes({0, 'R'})},
       {20992, 20992, -20992},
       [] {
         // The two downs count as a press and a repeat: both are buffered, but only the first
         // toggles the high bit of 0x417.
         EXPECT_EQ(low_memory[0x417] & 0x80, 0x80);
         EXPECT_EQ(low_memory[0x418] & 0x80, 0x00);  // the key itself is up again
         // A fresh press and release toggles the state back off.
         for (const Act& a : tap_special(INSERT)) run(a);
         EXPECT_EQ(low_memory[0x417] & 0x80, 0x00);
         // Pressing Insert while Shift is held leaves the state unchanged.
         for (const Act& a : special_with_mod(LSHIFT, INSERT)) run(a);
         EXPECT_EQ(low_memory[0x417] & 0x80, 0x00);  // not with Shift
       }},
      {"alt enter buffers nothing", {}, with_mod(LALT, ALT, 13), {}, {100308, -13, -100308}, {}},
      {"pause holds the program until the next key, which only ends it",
       {},
       {hook_key(100019, true), hook_key(100019, false)},
       {},
       {-100019},
       [] {
         // The pause key sets bit 0 of pause_flag and raises event_pending, and its press code is
         // kept out of the ring.
         EXPECT_EQ(pause_flag.load() & 1, 1);
         EXPECT_EQ(event_pending.load(), 1);
         // The next key only ends the pause: its character never reaches INKEY$, and its press
         // code is missing from the ring, leaving just the release.
         for (const Act& a : tap('a')) run(a);
         EXPECT_EQ(pause_flag.load() & 1, 0);
         EXPECT_EQ(inkey(), "");
         EXPECT_EQ(drain_hits(), std::vector<int32_t>{-97});
       }},
      {"ctrl break untrapped ends the program",
       {},
       {hook_key(100318, true)},
       {},
       {},
       [] {
         // Untrapped, the press requests a quit, leaves exit_request at 0, and puts nothing in
         // either queue.
         EXPECT_EQ(quit_request.load(), 1);
         EXPECT_EQ(exit_request.load(), 0);
       }},
      {"ctrl break trapped is only recorded",
       [] { exit_trapped.store(1); },
       {hook_key(100318, true), hook_key(100318, false)},
       {},
       {-100318},
       [] {
         // With exit_trapped set, the same press sets exit_request to 2 and does not quit. Only
         // the release code reaches the ring.
         EXPECT_EQ(quit_request.load(), 0);
         EXPECT_EQ(exit_request.load(), 2);
       }},
      {"ctrl scroll lock is break too", {}, {special_down(LCTRL)}, {}, {100306}, [] {
         // Left Ctrl is still held from the acts, so Scroll Lock pressed here counts as a break.
         key_down(KEY_SCROLLLOCK);
         EXPECT_EQ(quit_request.load(), 1);
       }},
      {"soft key types its text",
       [] {
         // The mark and cleanup free the literal once KEY_define returns. The expected "A" and "B"
         // show that the definition is still in effect after that cleanup.
         uint32_t mark = string_mark();
         KEY_define(1, string_literal("AB"));
         string_cleanup(mark, 0);
       },
       tap_special(F1),
       {"A", "B"},
       {65, -65, 66, -66},
       {}},
      {"ON KEY(1) counts pending and consumes press and release",
       [] {
         // Trap 1 is tied to handler 7 and switched on. Both presses are then counted, and neither
         // presses nor releases reach either queue.
         ON_KEY(1, 7, 0, 0);
         KEY_switch(1, KEY_TRAP_ON);
       },
       {special_down(F1), special_up(F1), special_down(F1), special_up(F1)},
       {},
       {},
       [] {
         EXPECT_EQ(key_traps[1].pending.load(), 2);
         EXPECT_EQ(event_pending.load(), 1);
         int handler;
         int32_t d0, d1;
         // Taking an event returns its handler number and lowers the pending count from 2 to 1.
         EXPECT_TRUE(key_trap_take(&handler, &d0, &d1));
         EXPECT_EQ(handler, 7);
         EXPECT_EQ(key_traps[1].pending.load(), 1);
       }},
  };
  return table;
}

class KeyIntake : public InputTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(KeyIntake, ReachesTheQueues) {
  // The order matters: setup comes before the acts, and the queues are drained before check,
  // because several checks read the ring only after that drain.
  const Case& c = cases()[GetParam()];
  if (c.setup) c.setup();
  for (const Act& a : c.acts) run(a);
  EXPECT_EQ(drain_inkey(), c.inkey);
  EXPECT_EQ(drain_hits(), c.hits);
  // Every delivered notification must set wake_flag, which the fixture clears. Only a case with no
  // acts may leave it at 0.
  EXPECT_TRUE(wake_flag.load() || c.acts.empty());
  if (c.check) c.check();
}

// GoogleTest names may contain only letters, digits and underscores, and must be unique. Every
// other character becomes '_', so case names must still differ after that change.
INSTANTIATE_TEST_SUITE_P(Table, KeyIntake, ::testing::Range(size_t(0), cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string n = cases()[info.param].name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Special keys 109 and 200 produce nothing. Hook kind 2 with code 65 and kind 9 both return -1,
// while kind 1 returns 0 and sets exit_request to 1.
TEST_F(InputTest, UnknownSpecialKeysAndHookKindsAreIgnored) {
  on_special_key(109, true);
  on_special_key(200, true);
  EXPECT_EQ(window_event_hook(2, 65, 1), -1);
  EXPECT_EQ(window_event_hook(9, 0, 0), -1);
  EXPECT_EQ(window_event_hook(1, 0, 0), 0);
  EXPECT_EQ(exit_request.load(), 1);
  EXPECT_EQ(next_key_hit(), 0);
  EXPECT_EQ(inkey(), "");
}

// With NumLock on, the KEY_PAD0 key types a digit and the KEY_NAV0 key types the Up-arrow code.
// The NumLock key, whose press code is 100300, still reads as down (-1).
TEST_F(InputTest, KeypadCodesTypeWhatTheyShow) {
  key_down(KEY_NUMLOCK);                 // NumLock state on
  key_down(KEY_PAD0 + 8);                // keypad 8 with NumLock: "8"
  key_down(KEY_NAV0 + 8);                // keypad Up without NumLock
  key_down(KEY_PAD_ENTER);
  EXPECT_EQ(drain_inkey(), (std::vector<std::string>{"8", bytes({0, 'H'}), "\r"}));
  EXPECT_EQ(drain_hits(), (std::vector<int32_t>{100300, 56, 18432, 13}));
  EXPECT_TRUE(key_held(56));             // "8" counts as held through its keypad twin
  EXPECT_TRUE(key_held(KEY_UP));
  EXPECT_EQ(key_is_down(100300), -1);
}

// The defined key is a modifier byte followed by a scan byte. A plain "a" is not trapped and is
// typed. Ctrl+A is counted once, and neither its character nor its codes are queued; only the Ctrl
// press reaches the ring.
TEST_F(InputTest, UserDefinedKeyTrapMatchesScanAndModifiers) {
  uint32_t mark = string_mark();
  KEY_define(15, string_from_bytes("\x04\x1e", 2));  // Ctrl + the "A" key
  string_cleanup(mark, 0);
  ON_KEY(15, 3, 0, 0);
  KEY_switch(15, KEY_TRAP_ON);
  on_char_key('a', true, 0);                          // no Ctrl: not trapped
  on_char_key('a', false, 0);
  on_special_key(LCTRL, true);
  on_char_key(1, true, CTRL);
  on_char_key(1, false, CTRL);
  EXPECT_EQ(key_traps[15].pending.load(), 1);
  EXPECT_EQ(drain_inkey(), std::vector<std::string>{"a"});
  EXPECT_EQ(drain_hits(), (std::vector<int32_t>{97, -97, 100306}));
}

// pending_error is cleared before each call, and each call gets its own string mark, so every case
// has to set the error by itself.
TEST_F(InputTest, TrapStatementsRejectBadNumbers) {
  struct Bad {
    std::function<void()> call;
  };
  std::vector<Bad> bad = {
      {[] { ON_KEY(0, 1, 0, 0); }},        {[] { ON_KEY(32, 1, 0, 0); }},
      {[] { KEY_switch(-1, KEY_TRAP_ON); }}, {[] { KEY_switch(32, KEY_TRAP_ON); }},
      {[] { KEY_define(11, string_literal("x")); }},
      {[] { KEY_define(1, string_literal("0123456789ABCDEF")); }},
      {[] { key_is_down(0); }},
  };
  for (size_t i = 0; i < bad.size(); i++) {
    pending_error.store(0);
    uint32_t mark = string_mark();
    bad[i].call();
    string_cleanup(mark, 0);
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL) << "case " << i;
  }
}

// While the trap is stopped, three press-and-release pairs still leave only one pending event, and
// key_trap_take refuses to hand it out.
TEST_F(InputTest, StoppedTrapKeepsOnePendingEventUntilSwitchedOn) {
  ON_KEY(2, 9, 0, 0);
  KEY_switch(2, KEY_TRAP_STOP);
  for (int i = 0; i < 3; i++) {
    on_special_key(2, true);
    on_special_key(2, false);
  }
  EXPECT_EQ(key_traps[2].pending.load(), 1);
  int handler;
  int32_t d0, d1;
  EXPECT_FALSE(key_trap_take(&handler, &d0, &d1));  // stopped: not dispatched
  event_pending.store(0);
  // Switching number 0 on also releases trap 2's held event: event_pending is raised again and the
  // event can now be taken.
  KEY_switch(0, KEY_TRAP_ON);
  EXPECT_EQ(event_pending.load(), 1);
  EXPECT_TRUE(key_trap_take(&handler, &d0, &d1));
  // With the trap off, special key 2 is typed as its extended code, zero followed by '<'.
  KEY_switch(2, KEY_TRAP_OFF);
  on_special_key(2, true);                          // off: the key is typed
  EXPECT_EQ(drain_inkey(), std::vector<std::string>{bytes({0, '<'})});
}

}  // namespace
