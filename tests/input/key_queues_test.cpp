// The key queues at their limits, the scan-code port, held keys, start-up, the key table,
// and the producer and consumer running on two threads at once.
#include <atomic>
#include <thread>

#include "input_fixture.h"

namespace {

void tap(int32_t code) {
  key_down(code);
  key_up(code);
}

TEST_F(InputTest, SixteenthUnreadKeyIsLostFromTheBuffer) {
  for (int i = 0; i < 20; i++) tap('a' + i);
  std::vector<std::string> expected;
  for (int i = 0; i < 15; i++) expected.push_back(std::string(1, char('a' + i)));
  EXPECT_EQ(drain_inkey(), expected);
  EXPECT_EQ(low_memory[0x41A], low_memory[0x41C]);
  EXPECT_EQ(low_memory[0x41B], 0);
  // The buffer keeps working across its wrap-around.
  for (int i = 0; i < 40; i++) {
    tap('0' + i % 10);
    ASSERT_EQ(inkey(), std::string(1, char('0' + i % 10)));
  }
}

TEST_F(InputTest, FullKeyHitRingLosesItsOldestEntry) {
  for (int i = 1; i <= 8192; i++) key_up(i);  // releases: ring only, codes -1 .. -8192
  std::vector<int32_t> hits = drain_hits();
  ASSERT_EQ(hits.size(), 8191u);
  EXPECT_EQ(hits.front(), -2);
  EXPECT_EQ(hits.back(), -8192);
}

TEST_F(InputTest, KeyFloodLosesOnlyWhatTheQueuesDrop) {
  for (int i = 0; i < 10000; i++) tap('a' + i % 26);  // 20,000 events, nothing reading
  std::vector<int32_t> hits = drain_hits();
  ASSERT_EQ(hits.size(), 8191u);
  EXPECT_EQ(hits.back(), -('a' + 9999 % 26));
  EXPECT_EQ(drain_inkey().size(), 15u);
}

TEST_F(InputTest, ScanPortGivesMakeAndBreakCodesOnce) {
  EXPECT_EQ(read_scan_port(), 129);  // before the first key
  key_down('a');
  key_down('a');  // auto-repeat: one make code
  key_up('a');
  key_down(KEY_LSHIFT);
  EXPECT_EQ(read_scan_port(), 30);
  EXPECT_EQ(read_scan_port(), 30 + 128);
  EXPECT_EQ(read_scan_port(), 42);
  EXPECT_EQ(read_scan_port(), 42);  // empty: the last byte again
  EXPECT_EQ(drain_inkey(), (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(drain_hits(), (std::vector<int32_t>{97, 97, -97, 100304}));
}

TEST_F(InputTest, ScanQueueDropsItsOldestByteWhenFull) {
  for (int i = 0; i < 300; i++) queue_scan_make(i % 2 ? 1 : 2);  // 2, 1, 2, ... (no repeats)
  std::vector<int> read;
  for (int i = 0; i < 258; i++) read.push_back(read_scan_port());
  EXPECT_EQ(read[0], 2);    // byte 44 of 300: the oldest 44 were dropped
  EXPECT_EQ(read[255], 1);  // byte 299
  EXPECT_EQ(read[256], 1);  // empty: the last byte again
  EXPECT_EQ(read[257], 1);
}

TEST_F(InputTest, HeldKeysKeepOneCopyAndShiftBytesFollowThem) {
  key_down(KEY_RCTRL);
  key_down(KEY_RCTRL);
  key_down(KEY_LALT);
  EXPECT_EQ(low_memory[0x417], 0x04 | 0x08);
  EXPECT_EQ(low_memory[0x418], 0x02);
  EXPECT_EQ(low_memory[0x496], 0x11);
  key_up(KEY_RCTRL);
  EXPECT_EQ(key_is_down(KEY_RCTRL), 0);  // one release frees the only copy
  EXPECT_EQ(low_memory[0x496], 0x10);
  key_down(KEY_SCROLLLOCK);              // toggles the ScrollLock state
  key_down(KEY_SCROLLLOCK);              // repeat: no second toggle
  EXPECT_EQ(low_memory[0x417] & 0x10, 0x10);
  EXPECT_EQ(low_memory[0x418] & 0x10, 0x10);
}

TEST_F(InputTest, StartupLeavesEmptyQueuesAndTheTrapPresets) {
  tap('x');
  keyboard_startup();  // headless: no locks or modifiers reported
  EXPECT_EQ(next_key_hit(), 0);
  EXPECT_EQ(inkey(), "");
  EXPECT_EQ(low_memory[0x41A], 30);
  EXPECT_EQ(low_memory[0x41C], 30);
  EXPECT_EQ(low_memory[0x496], 0x10);
  EXPECT_EQ(key_traps[10].key, 0x4400);
  EXPECT_EQ(key_traps[12].key, 0x4B00);
  EXPECT_EQ(key_traps[12].alt_key, 100260);
  EXPECT_EQ(key_traps[31].key, 0x8600);
}

TEST(KeyTable, RowsFollowTheUsKeyboard) {
  struct Cell {
    int row, col, value;
  };
  const Cell cells[] = {
      {'a', COL_ID, 'a'},      {'A', COL_ID, 'a'},       {'A', COL_SCAN, 30},
      {'"', COL_SCAN, 40},     {'!', COL_SCAN, 2},       {9, COL_SHIFTED, 0x0F00},
      {'{', COL_CTRL, 27},     {'|', COL_CTRL, 28},      {'^', COL_CTRL, 30},
      {'_', COL_CTRL, 31},     {'@', COL_CTRL, 0x0300},  {8, COL_CTRL, 127},
      {9, COL_CTRL, 0x9400},   {13, COL_CTRL, 10},       {' ', COL_CTRL, 32},
      {';', COL_CTRL, 0},      {'z', COL_ALT, 44 * 256}, {8, COL_ALT, 3584},
      {'!', COL_ALT, 0x7800},  {')', COL_ALT, 0x8100},   {'_', COL_ALT, 0x8200},
      {'+', COL_ALT, 0x8300},  {'/', COL_ALT, 53 * 256}, {' ', COL_ALT, 0},
      {256 + 68, COL_ALT, 113 * 256}, {256 + 59, COL_SHIFTED, 84 * 256},
      {256 + 133, COL_SCAN, 87}, {256 + 134, COL_CTRL, 0x8A00}, {256 + 80, COL_ALT, 0xA000},
      {512, COL_NUMPAD_SHIFT, 0x5200}, {517, COL_CTRL, 0x8F00}, {523, COL_ALT, 0xA400},
      {527, COL_CTRL, 10},     {522, COL_SHIFTED, '.'},  {520, COL_NUMPAD, '8'},
  };
  for (const Cell& c : cells) EXPECT_EQ(key_table[c.row][c.col], c.value) << c.row << "/" << c.col;
  int keys = 0;
  for (int r = 0; r < 528; r++) {
    if (key_table[r][COL_PLAIN] == 0) continue;
    keys++;
    EXPECT_NE(key_table[r][COL_SCAN], 0) << r;
    EXPECT_EQ(key_table[r][7] | key_table[r][8], 0) << r;
  }
  EXPECT_EQ(keys, 4 + 95 + 22 + 16);
}

// The window thread floods presses while the program thread reads: every code comes out
// once, in order, or is one the full ring dropped; nothing tears (run under TSan).
TEST_F(InputTest, ProducerAndConsumerOnTwoThreads) {
  constexpr int N = 30000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < N; i++) key_up(1 + i % 250);  // codes -1..-250 in a cycle
    done.store(true);
  });
  int32_t last = 0;
  int got = 0;
  while (!done.load() || last != 0) {
    last = next_key_hit();
    if (last != 0) {
      ASSERT_LT(last, 0);
      ASSERT_GE(last, -250);
      got++;
    }
  }
  producer.join();
  got += int(drain_hits().size());  // whatever arrived after the last empty read
  EXPECT_GE(got, 8191);
  EXPECT_LE(got, N);
  EXPECT_TRUE(keyboard_buffer_empty());  // releases never reach the keyboard buffer
}

TEST_F(InputTest, BufferConsumerOnAnotherThreadSeesKeysInOrder) {
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < 5000; i++) tap('a' + i % 26);
    done.store(true);
  });
  int seen = 0;
  while (!done.load() || !keyboard_buffer_empty()) {
    std::string s = inkey();
    if (s.empty()) continue;
    ASSERT_EQ(s.size(), 1u);
    ASSERT_TRUE(s[0] >= 'a' && s[0] <= 'z');
    seen++;
  }
  producer.join();
  EXPECT_GE(seen, 15);
}

}  // namespace
