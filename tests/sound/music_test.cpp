// The music string reader: every command's tones and state, malformed strings, and the
// bounds on X nesting and on the work of one string.
#include <cmath>
#include <vector>

#include "frame/error_codes.h"
#include "sound/sound_internal.h"
#include "sound_fixture.h"

namespace {

struct Expected {
  double freq;  // 0: a rest
  uint32_t sound, silent;
};

// At the start state (T120, L4, MN, O4) a quarter note is 24,000 samples.
std::vector<Tone> read(const std::string& s, MusicState* st) {
  std::vector<Tone> out;
  music_read(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()), st, &out);
  return out;
}

class Music : public SoundTest {};

TEST_F(Music, CommandsMakeTheirTones) {
  const double A3 = 440, As3 = 466.1637615, Cs3 = 277.1826309, B3 = 493.8833013;
  const double C0 = 32.70319566, B6 = 3951.066410;
  struct Case {
    std::string text;
    std::vector<Expected> tones;
  } cases[] = {
      {"A", {{880, 21000, 3000}}},  // octave 4 by default
      {"o3a", {{A3, 21000, 3000}}},
      {"O3 A# B- C+", {{As3, 21000, 3000}, {As3, 21000, 3000}, {Cs3, 21000, 3000}}},
      {"L8 O3 A", {{A3, 10500, 1500}}},
      {"O3 A16 A2", {{A3, 5250, 750}, {A3, 42000, 6000}}},
      {"O3 A. A..", {{A3, 31500, 4500}, {A3, 47250, 6750}}},
      {"T240 O3 A", {{A3, 10500, 1500}}},
      {"ML O3 A MS A", {{A3, 24000, 0}, {A3, 18000, 6000}}},
      {"P4 P8.", {{0, 0, 24000}, {0, 0, 18000}}},
      {"N46 N0", {{A3, 21000, 3000}, {0, 0, 24000}}},
      {"O3 > A < < A", {{880, 21000, 3000}, {220, 21000, 3000}}},
      {"O0 < C O6 > B", {{C0, 21000, 3000}, {B6, 21000, 3000}}},
      {"O3;A ; B", {{A3, 21000, 3000}, {B3, 21000, 3000}}},
      {"O=" + int_var(3) + "A L=" + int_var(8) + "A", {{A3, 21000, 3000}, {A3, 10500, 1500}}},
      {"X" + string_var("O3A") + "B", {{A3, 21000, 3000}, {B3, 21000, 3000}}},
      {"X" + string_var("X" + string_var("O3") + "A") + "A", {{A3, 21000, 3000}, {A3, 21000, 3000}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MusicState st;
    std::vector<Tone> got = read(c.text, &st);
    EXPECT_EQ(take_error(), 0);
    ASSERT_EQ(got.size(), c.tones.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].freq, c.tones[i].freq, c.tones[i].freq * 1e-6);
      EXPECT_EQ(got[i].sound, c.tones[i].sound);
      EXPECT_EQ(got[i].silent, c.tones[i].silent);
    }
  }
}

TEST_F(Music, StateCarriesOverToTheNextString) {
  MusicState st;
  read("O2 L8 T60 ML MB", &st);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(st.octave, 2);
  EXPECT_EQ(st.length, 8);
  EXPECT_EQ(st.tempo, 60);
  EXPECT_EQ(st.articulation, 8);
  EXPECT_TRUE(st.background);
  std::vector<Tone> t = read("A MF", &st);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0].freq, 220, 1e-3);
  EXPECT_EQ(t[0].sound, 24000u);  // an eighth at 60 a minute
  EXPECT_FALSE(st.background);
}

TEST_F(Music, MalformedStringsChangeNothing) {
  std::string number = int_var(3);
  const std::string bad[] = {
      "H", "Q", "O7", "O", "O-1", "L0", "L65", "L", "T31", "T256", "N85", "N", "P0", "P65",
      "A0", "A65", "M", "MX", "O0 C-", "O6 B#", "A=" + number.substr(0, 2), "A=",
      "O=" + ref(3, 0), "O=" + ref(99, 0), "X", "X" + ref(2, 0), "CDE X" + ref(3, 0).substr(0, 2)};
  for (const std::string& s : bad) {
    SCOPED_TRACE(s);
    MusicState st;
    st.octave = 2;
    std::vector<Tone> out = {Tone{1, 2, 3}};
    std::string full = "T60 L8 MB C " + s;
    music_read(reinterpret_cast<const uint8_t*>(full.data()), int32_t(full.size()), &st, &out);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
    EXPECT_EQ(out.size(), 1u);  // what was there before stays, nothing of the string is added
    EXPECT_EQ(st.octave, 2);
    EXPECT_EQ(st.tempo, 120);
    EXPECT_EQ(st.length, 4);
    EXPECT_FALSE(st.background);
  }
}

TEST_F(Music, XNestingAndWorkAreBounded) {
  // A string that runs itself: the stack of suspended strings overflows (error 6).
  RtString* self = string_new_low(5, 0);
  std::string body = "C" + std::string("X") + ref(3, self->low_descriptor_offset);
  std::memcpy(self->text, body.data(), 5);
  MusicState st;
  EXPECT_TRUE(read("X" + ref(3, self->low_descriptor_offset), &st).empty());
  EXPECT_EQ(take_error(), ERR_OVERFLOW);

  // A chain of strings each running the next is fine while it stays under the bound.
  std::string inner = string_var("O3A");
  for (int i = 1; i < 200; ++i) inner = string_var("X" + inner);
  std::vector<Tone> deep = read("X" + inner + "A", &st);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(deep.size(), 2u);

  // Each level runs the one below twice: 2^24 strings are too much work for one PLAY.
  std::string doubling = string_var("");
  for (int i = 0; i < 24; ++i) doubling = string_var("X" + doubling + "X" + doubling);
  EXPECT_TRUE(read("X" + doubling, &st).empty());
  EXPECT_EQ(take_error(), ERR_OUT_OF_MEMORY);
}

}  // namespace
