// Descriptors, pools, assignment and the temp-string protocol.
#include <cstring>

#include "string_fixture.h"

// Runs after runtime_reset, so these are the strings every run starts with.
TEST_F(StringTest, StartUpStringsLiveInLowMemoryWithDescriptors) {
  EXPECT_EQ(str(empty_string), "");
  EXPECT_EQ(str(one_space_string), " ");
  EXPECT_EQ(empty_string->in_low_memory, 1);
  EXPECT_EQ(one_space_string->in_low_memory, 1);
  EXPECT_EQ(std::memcmp(emulator_string->text, "Unknown Opcode (  )", 20), 0);
  EXPECT_EQ(emulator_string->len, 20);
  // Top 8 bytes reserved; the two low descriptors sit just below them.
  EXPECT_EQ(strings.low_top, 65528u - 8u);
  // Each low descriptor is 4 bytes: a 16-bit length, then a 16-bit offset of the text in the
  // segment. The empty string's descriptor is at 65524 and the space's descriptor is 4 bytes below
  // it.
  EXPECT_EQ(low_peek16(0x500 + 65524), 0);      // empty: length 0
  EXPECT_EQ(low_peek16(0x500 + 65526), 256);    // at offset 256
  EXPECT_EQ(low_peek16(0x500 + 65520), 1);      // space: length 1
  EXPECT_EQ(low_peek16(0x500 + 65522), 256);
  EXPECT_EQ(low_memory[0x500 + 256], ' ');
  expect_pool_invariants();
}

// Assigning to a fixed-length string pads short values with spaces and cuts long ones; the length
// stays 5.
TEST_F(StringTest, FixedLengthAssignmentPadsOrCuts) {
  char buffer[5];
  RtString* f = string_new_fixed(buffer, 5, 0);
  string_assign(f, lit("AB"));
  EXPECT_EQ(std::string(buffer, 5), "AB   ");
  string_assign(f, lit("ABCDEFG"));
  EXPECT_EQ(std::string(buffer, 5), "ABCDE");
  EXPECT_EQ(f->len, 5);
}

// Only a permanent fixed string whose buffer lies inside the segment gets a 4-byte descriptor
// below low_top. It holds length 6 and offset 1000.
TEST_F(StringTest, FixedStringInsideTheSegmentGetsALowDescriptor) {
  uint32_t top = strings.low_top;
  RtString* f = string_new_fixed(strings.segment + 1000, 6, 0);
  EXPECT_EQ(strings.low_top, top - 4);
  EXPECT_EQ(low_peek16(0x500 + top - 4), 6);
  EXPECT_EQ(low_peek16(0x500 + top - 2), 1000);
  string_new_fixed(strings.segment + 1000, 6, 1);  // temp: no descriptor
  string_new_fixed(low_memory, 6, 0);              // outside the segment: none
  EXPECT_EQ(strings.low_top, top - 4);
  string_free(f);
}

// A literal's bytes are copied, not shared. Assigning it frees its temp slot (temp_next returns to
// mark) and pushes its descriptor onto the free stack.
TEST_F(StringTest, LiteralIsCopiedAndItsDescriptorFreed) {
  RtString* v = string_new(0, 0);
  const char* text = "HELLO";
  RtString* l = lit(text);
  EXPECT_EQ(strings.temp_next, mark + 1);
  string_assign(v, l);
  EXPECT_EQ(str(v), "HELLO");
  EXPECT_NE(v->text, reinterpret_cast<const uint8_t*>(text));
  EXPECT_EQ(strings.temp_next, mark);
  EXPECT_EQ(strings.free_stack[strings.free_count - 1], l);
}

// The variable takes over the temp's buffer without copying. The temp slot is released, and the
// variable keeps its own main-list entry.
TEST_F(StringTest, TempResultIsTakenOverWithoutCopying) {
  RtString* v = var("OLD");
  RtString* t = temp("A NEW VALUE");
  uint8_t* bytes = t->text;
  uint32_t next = strings.temp_next;
  string_assign(v, t);
  EXPECT_EQ(v->text, bytes);
  EXPECT_EQ(str(v), "A NEW VALUE");
  EXPECT_EQ(strings.temp_next, next - 1);
  EXPECT_EQ(strings.main_list.entries[v->list_index], v);
  expect_pool_invariants();
}

// A new variable gets 32 bytes of slack after its text. "a" is empty, so 32 bytes still fit before
// "b". At 33 bytes it moves to the end of the pool and becomes the last main-list entry.
TEST_F(StringTest, GrowthInSlackInPlaceThenRelocation) {
  RtString* a = var("");
  RtString* b = var("X");  // follows a, so a is not the last string
  uint8_t* at = a->text;
  std::string grown(32, 'g');
  RtString* src = var(grown);
  string_assign(a, src);  // 32 bytes: fits the slack before b
  EXPECT_EQ(a->text, at);
  EXPECT_EQ(str(a), grown);
  RtString* longer = var(grown + "!");
  string_assign(a, longer);  // 33 bytes: would run into b
  EXPECT_NE(a->text, at);
  EXPECT_EQ(str(a), grown + "!");
  EXPECT_EQ(a->list_index, strings.main_list.count - 1);
  EXPECT_EQ(str(b), "X");
  expect_pool_invariants();
}

// The last string in the pool grows in place. `used` then ends exactly at its 900th byte, with no
// slack added.
TEST_F(StringTest, LastStringGrowsInPlaceToThePoolEnd) {
  strings_startup(4096);
  RtString* src = var(std::string(900, 's'));
  RtString* a = var("a");
  uint8_t* at = a->text;
  string_assign(a, src);
  EXPECT_EQ(a->text, at);
  EXPECT_EQ(strings.used, size_t(a->text + 900 - strings.base));  // no slack added
  expect_pool_invariants();
}

// Freeing the last string pulls `used` back to the end of "a": its 4 bytes plus its 32 bytes of
// slack.
TEST_F(StringTest, FreeingRecomputesUsed) {
  RtString* a = var("AAAA");
  RtString* b = var("BB");
  string_free(b);
  EXPECT_EQ(strings.used, size_t(a->text - strings.base) + 4 + 32);
  string_free(a);
  string_free(emulator_string);
  EXPECT_EQ(strings.used, 0u);
  EXPECT_EQ(strings.main_list.count, 0u);
}

// Cleanup frees only the temps at or above the given mark and returns its second argument
// unchanged.
TEST_F(StringTest, CleanupRespectsTheMarkAndReturnsTheValue) {
  RtString* outer = temp("outer");
  uint32_t inner = string_mark();
  temp("x");
  lit("y");
  EXPECT_EQ(string_cleanup(string_mark(), 77), 77);  // mark == next: nothing freed
  EXPECT_EQ(strings.temp_next, inner + 2);
  EXPECT_EQ(string_cleanup(inner, -1), -1);
  EXPECT_EQ(strings.temp_next, inner);
  EXPECT_EQ(str(outer), "outer");  // below the mark: untouched
  EXPECT_EQ(strings.temps[outer->temp_index], outer);
  string_cleanup(mark, 0);
  EXPECT_EQ(strings.temp_next, mark);
}

// Freeing "b" leaves a hole in the temp list, which cleanup passes over without error.
TEST_F(StringTest, CleanupSkipsHolesLeftByConsumedTemps) {
  RtString* a = temp("a");
  RtString* b = temp("b");
  temp("c");
  string_free(b);  // a hole in the middle
  EXPECT_EQ(strings.temps[b->temp_index], STRING_HOLE);
  string_cleanup(a->temp_index + 1, 0);
  EXPECT_EQ(strings.temp_next, a->temp_index + 1);
  string_cleanup(mark, 0);
  EXPECT_EQ(strings.temp_next, mark);
}

// The result is a variable while the function runs, so the function's own cleanup cannot free it.
// string_make_temp then lets the caller's assignment take it over before the caller's cleanup.
TEST_F(StringTest, FunctionResultSurvivesUntilTheCallersCleanup) {
  uint32_t caller_mark = string_mark();
  // The function: result permanent at entry, made temp as its last act.
  uint32_t fn_mark = string_mark();
  RtString* result = string_new(0, 0);
  string_assign(result, string_concat(lit("AB"), lit("CD")));
  string_cleanup(fn_mark, 0);
  string_make_temp(result);
  EXPECT_EQ(str(result), "ABCD");
  RtString* v = string_new(0, 0);
  string_assign(v, result);  // taken over by the caller's variable
  string_cleanup(caller_mark, 0);
  EXPECT_EQ(str(v), "ABCD");
  expect_pool_invariants();
}

TEST_F(StringTest, NullLiteralIsAnEmptyReadOnlyTemp) {
  // A null pointer gives a read-only temp of length 0, which can be assigned like any literal.
  RtString* l = string_literal(nullptr);
  EXPECT_EQ(l->len, 0);
  EXPECT_EQ(l->is_readonly, 1);
  EXPECT_EQ(l->is_temp, 1);
  RtString* v = var("X");
  string_assign(v, l);
  EXPECT_EQ(str(v), "");
}

// The freed descriptor is the next one handed out, and its temp index, temp flag and list index
// come back zero.
TEST_F(StringTest, DescriptorsAreReusedZeroFilled) {
  RtString* a = temp("abc");
  string_free(a);
  RtString* b = string_new_fixed(nullptr, 0, 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->temp_index, 0u);
  EXPECT_EQ(b->is_temp, 0);
  EXPECT_EQ(b->list_index, 0u);
}

// Each string takes 20 bytes plus 32 of slack, so they start at 0, 52, 104, 156 and 208. Freeing
// the third leaves 84 bytes between the second's end (72) and the fourth's start (156). Compaction
// moves the fourth to 72 and the fifth to 92, giving used = 92 + 20 = 112.
TEST_F(StringTest, CompactionKeepsSmallGapsAndGrowthShiftsEveryString) {
  strings_startup(1024);
  string_free(emulator_string);
  RtString* keep[5];
  for (int i = 0; i < 5; i++) {
    keep[i] = string_new(20, 0);  // 20 bytes, then 32 bytes of slack
    std::memset(keep[i]->text, 'a' + i, 20);
  }
  string_free(keep[2]);
  main_pool_make_room(0);
  EXPECT_EQ(keep[0]->text, strings.base);
  EXPECT_EQ(keep[1]->text, strings.base + 52);      // a 32-byte gap is left in place
  EXPECT_EQ(keep[3]->text, strings.base + 72);      // moved down: the gap was 84 bytes
  EXPECT_EQ(keep[4]->text, strings.base + 92);
  EXPECT_EQ(strings.used, 112u);                     // the end of the last string, no slack
  size_t old = strings.size;
  // Asking for the pool's whole size cannot fit, so the pool grows to old + 2 * old, 3072 for a
  // 1024-byte pool. The texts survive the move.
  main_pool_make_room(uint32_t(old));  // no room: grows to extra + 2 * size
  EXPECT_EQ(strings.size, old + 2 * old);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(str(keep[i]), std::string(20, char('a' + i)));
  expect_pool_invariants();
}

TEST_F(StringTest, LowStringsGrowAndCompactInsideTheSegment) {
  // Both low strings start empty, so a grows past b and has to move.
  RtString* a = string_new_low(0, 0);
  RtString* b = string_new_low(0, 0);
  string_assign(a, lit("first"));   // a is not last: relocates to the end of the bytes
  string_assign(b, lit("second!"));
  EXPECT_EQ(str(a), "first");
  EXPECT_EQ(str(b), "second!");
  expect_pool_invariants();
  string_assign(a, lit("ab"));
  string_free(one_space_string);
  // With the space string freed, compaction moves a down to segment offset 256.
  low_pool_compact(0);
  EXPECT_EQ(a->text, strings.segment + 256);
  EXPECT_EQ(str(a), "ab");
  EXPECT_EQ(str(b), "second!");
  expect_pool_invariants();
}

TEST_F(StringTest, LowTempIsTakenOverByALowVariable) {
  RtString* v = string_new_low(0, 0);
  RtString* t = string_new_low(4, 1);
  std::memcpy(t->text, "LOWT", 4);
  // A low temp assigned to a low variable must leave the low list in address order with its
  // descriptors matching.
  string_assign(v, t);
  EXPECT_EQ(str(v), "LOWT");
  expect_pool_invariants();
}

// 70,000 entries push both the main list and the temp list past 65,535. Freeing every other
// variable leaves holes that the invariant check skips.
TEST_F(StringTest, ListsGrowPastTheirInitialCapacity) {
  strings_startup(1 << 16);
  std::vector<RtString*> vars;
  for (int i = 0; i < 70000; i++) vars.push_back(string_new(0, 0));
  for (int i = 0; i < 70000; i += 2) string_free(vars[i]);
  for (int i = 0; i < 70000; i++) temp("t");  // temp list past 65,535 entries
  EXPECT_GT(strings.main_list.capacity, 65535u);
  EXPECT_GT(strings.temp_capacity, 65535u);
  expect_pool_invariants();
  string_cleanup(mark, 0);
  EXPECT_EQ(strings.temp_next, mark);
}
