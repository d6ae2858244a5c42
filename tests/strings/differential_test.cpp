// Randomised differential test: long sequences of statements over main-pool, low-memory
// and fixed-length variables, run on a tiny main pool so that compaction, growth and
// relocation happen again and again, each step checked against a std::string model and
// against the pool invariants.
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "string_fixture.h"

namespace {

// A variable under test and the value it must read as; kind 0 is made by string_new, kinds 1 and 2
// in the low-memory segment or over a fixed buffer, and kind 2 keeps its length on assignment.
struct Var {
  RtString* s;
  std::string model;
  int kind;  // 0 main pool, 1 low memory, 2 fixed length
};

// A temporary kept alive across statements, with the text it must still hold whenever check runs.
struct Held {
  RtString* s;
  std::string model;
};

struct Session {
  std::mt19937 rng;
  std::vector<Var> vars;
  std::vector<Held> held;
  // A deque, because push_back never moves its existing elements, so each literal's data() stays
  // valid while a string made by string_literal_len still points at it.
  std::deque<std::string> literals;  // program text the literals point at
  // Backing bytes for the four fixed-length variables; their lengths are 3, 6, 9 and 12, so each
  // fits in 12 bytes.
  char fixed_buffers[4][12];
  int growths = 0, relocations = 0, compactions = 0;

  explicit Session(uint32_t seed) : rng(seed) {}

  // pick returns 0..n-1 and needs n > 0; range is inclusive at both ends, so range(-3, 2) yields
  // -3 through 2.
  int pick(int n) { return int(rng() % uint32_t(n)); }
  int range(int lo, int hi) { return lo + pick(hi - lo + 1); }

  // Length is 0..max_len; sizeof counts the closing NUL, so the minus one keeps it out of the
  // text.
  std::string text(int max_len) {
    static const char alphabet[] = "  abcXYZ  q\x80\xff-";
    std::string t(size_t(pick(max_len + 1)), ' ');
    for (char& c : t) c = alphabet[pick(int(sizeof alphabet) - 1)];
    return t;
  }

  // A value of some source form with its model: literal, variable, held temp or new temp.
  RtString* source(std::string& model, int max_len, bool allow_held) {
    // Forms 1 and 2 both take a variable, so variables come up twice as often as literals or new
    // temps; form 4 exists only while a held temp is available.
    int form = pick(allow_held && !held.empty() ? 5 : 4);
    if (form == 0) {
      literals.push_back(text(max_len));
      model = literals.back();
      return string_literal_len(literals.back().data(), int32_t(model.size()));
    }
    if (form == 1 || form == 2) {
      Var& v = vars[size_t(pick(int(vars.size())))];
      model = v.model;
      return v.s;
    }
    if (form == 3) {
      model = text(max_len);
      return string_from_bytes(model.data(), int32_t(model.size()));
    }
    size_t h = size_t(pick(int(held.size())));
    model = held[h].model;
    RtString* s = held[h].s;
    // Once handed out, the held temp is no longer checked, because the operation that follows may
    // consume it.
    held.erase(held.begin() + long(h));  // a held temp may be consumed by what follows
    return s;
  }

  // An expression result, cut to a bounded length so values cannot double for ever.
  RtString* expression(std::string& model, int max_len) {
    RtString* r = function_of_source(model, max_len);
    // Cuts both sides to 1500 bytes together, so repeated concatenation cannot keep doubling a
    // value.
    if (model.size() <= 1500) return r;
    model.resize(1500);
    return string_left(r, 1500);
  }

  // A source run through a string function.
  RtString* function_of_source(std::string& model, int max_len) {
    std::string a, b;
    RtString* s = source(a, max_len, true);
    switch (pick(9)) {
      case 0: {
        RtString* t = source(b, max_len, false);
        model = a + b;
        return string_concat(s, t);
      }
      case 1: {
        // n may fall outside the string; the model clamps it, so with a = "abc", n = -2 gives ""
        // and n = 5 gives "abc".
        int n = range(-3, int(a.size()) + 3);
        model = a.substr(0, size_t(std::clamp(n, 0, int(a.size()))));
        return string_left(s, n);
      }
      case 2: {
        int n = std::clamp(range(-3, int(a.size()) + 3), 0, int(a.size()));
        model = a.substr(a.size() - size_t(n));
        return string_right(s, n);
      }
      case 3: {
        // A start below 1 eats into the length: start -1 with len 4 gives st 1 and ln 2, so the
        // model is the first two bytes.
        int start = range(-4, int(a.size()) + 3), len = range(-2, int(a.size()) + 2);
        int64_t st = start, ln = len;
        if (st <= 0) ln -= 1 - st, st = 1;
        model = ln <= 0 || st > int64_t(a.size()) ? "" : a.substr(size_t(st - 1), size_t(ln));
        return string_mid(s, start, len, 1);
      }
      case 4: {
        // Only spaces are trimmed and only a..z are raised, matching the nested rtrim, ltrim and
        // upper calls below.
        size_t first = a.find_first_not_of(' '), last = a.find_last_not_of(' ');
        model = first == std::string::npos ? "" : a.substr(first, last - first + 1);
        for (char& c : model)
          if (c >= 'a' && c <= 'z') c = char(c - 32);
        return string_upper(string_ltrim(string_rtrim(s)));
      }
      case 5:
        model = a;
        for (char& c : model)
          if (c >= 'A' && c <= 'Z') c = char(c + 32);
        return string_lower(s);
      case 6: {
        int n = pick(40);
        model = std::string(size_t(n), ' ') + a;
        return string_concat(string_space(n), s);
      }
      default:
        model = a;
        return s;
    }
  }

  // A fixed-length value is cut or padded with spaces to its own length: for length 3, "ab"
  // becomes "ab " and "abcd" becomes "abc".
  void set_model(Var& v, const std::string& value) {
    if (v.kind != 2) {
      v.model = value;
      return;
    }
    std::string m = value.substr(0, std::min(value.size(), v.model.size()));
    m.resize(v.model.size(), ' ');
    v.model = m;
  }

  void new_var(Var& v) {
    v.s = v.kind == 0 ? string_new(0, 0) : string_new_low(0, 0);
    v.model.clear();
  }

  void statement() {
    // Temps made during this statement are released by the cleanup to this mark at the end; early
    // returns skip it on purpose.
    uint32_t mark = string_mark();
    Var& v = vars[size_t(pick(int(vars.size())))];
    // Low-memory variables stay at 60 bytes, and about one statement in twenty allows 400 bytes
    // elsewhere.
    int max_len = v.kind == 1 ? 60 : (pick(20) == 0 ? 400 : 70);
    int what = pick(20);
    if (what == 0 && v.kind != 2) {
      string_free(v.s);
      new_var(v);
    } else if (what <= 3) {
      std::string r;
      RtString* repl = expression(r, max_len);
      int start = range(-3, int(v.model.size()) + 2), len = range(-2, int(r.size()) + 2);
      bool given = pick(2);
      // MID$ assignment never grows the target; it replaces the least of the length, the room from
      // st to the end, and what remains of r after skip. For example, "abcdef", start 0, len 3 and
      // r "XYZW" give skip 1 and ln 2, so the result is "YZcdef".
      int64_t st = start, ln = given ? len : int64_t(r.size()), skip = 0;
      if (st <= 0) skip = 1 - st, ln -= skip, st = 1;
      if (ln > 0 && st <= int64_t(v.model.size())) {
        ln = std::min<int64_t>({ln, int64_t(v.model.size()) - st + 1, int64_t(r.size()) - skip});
        if (ln > 0) v.model.replace(size_t(st - 1), size_t(ln), r, size_t(skip), size_t(ln));
      }
      string_mid_assign(v.s, start, len, repl, given);
    } else if (what == 4 && held.size() < 40) {
      // A temp that outlives the following statements (made below their marks).
      Held h;
      h.s = expression(h.model, 50);
      // A result that is not a temp is turned into one by concatenating "!", so that it can be
      // held.
      if (!h.s->is_temp) h.s = string_concat(h.s, string_literal("!")), h.model += "!";
      held.push_back(h);
      return;  // no cleanup: it must survive
    } else if (what == 5 && !held.empty()) {
      string_cleanup(held.front().s->temp_index, 0);  // release every held temp
      held.clear();
      return;
    } else {
      std::string value;
      RtString* e = expression(value, max_len);
      uint8_t* before = v.s->text;
      // Relocation is counted only when the assignment had to copy, the text pointer changed and
      // the value was non-empty.
      bool copying = !e->is_temp || e->in_low_memory != v.s->in_low_memory || e->is_readonly;
      string_assign(v.s, e);
      set_model(v, value);
      if (copying && v.kind != 2 && v.s->text != before && value.size() > 0) relocations++;
    }
    string_cleanup(mark, 0);
  }

  void check(int step) {
    for (size_t i = 0; i < vars.size(); i++)
      ASSERT_EQ(str(vars[i].s), vars[i].model) << "step " << step << " var " << i;
    for (size_t i = 0; i < held.size(); i++)
      ASSERT_EQ(str(held[i].s), held[i].model) << "step " << step << " held " << i;
    ASSERT_NO_FATAL_FAILURE(expect_pool_invariants()) << "step " << step;
  }

  // Each round restarts the string pool at 64 bytes with 24 main-pool, 6 low-memory and 4
  // fixed-length variables.
  void round(int steps) {
    strings_startup(64);
    held.clear();
    literals.clear();
    vars.clear();
    for (int i = 0; i < 24; i++) vars.push_back(Var{nullptr, "", 0});
    for (int i = 0; i < 6; i++) vars.push_back(Var{nullptr, "", 1});
    for (auto& v : vars) new_var(v);
    for (int i = 0; i < 4; i++) {
      std::memset(fixed_buffers[i], '.', 12);
      vars.push_back(Var{string_new_fixed(fixed_buffers[i], 3 + 3 * i, 0), "", 2});
      vars.back().model = std::string(size_t(3 + 3 * i), '.');
    }
    std::vector<uint8_t*> where(vars.size());
    for (int step = 0; step < steps; step++) {
      size_t size = strings.size;
      for (size_t i = 0; i < vars.size(); i++) where[i] = vars[i].s->text;
      statement();
      bool grew = strings.size > size;
      if (grew) growths++;
      int moved = 0;
      for (size_t i = 0; i < vars.size(); i++)
        if (vars[i].s->text != where[i] && vars[i].model.size() > 0) moved++;
      // If more than one variable's text moved without the pool growing, it is counted as a
      // compaction.
      if (moved > 1 && !grew) compactions++;  // one statement assigns one variable: others were moved
      ASSERT_NO_FATAL_FAILURE(check(step));
    }
  }
};

}  // namespace

// There are twelve seeds of 4000 statements each, and each seed must reach minimum counts of
// growths, relocations and compactions.
TEST(StringDifferential, RandomStatementsMatchTheModel) {
  clear_errors();
  for (uint32_t seed = 1; seed <= 12; seed++) {
    Session run(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_NO_FATAL_FAILURE(run.round(4000));
    EXPECT_GE(run.growths, 2);  // the pool grows geometrically from 64 bytes
    EXPECT_GT(run.relocations, 50);
    EXPECT_GT(run.compactions, 20);
    std::printf("seed %u: %d growths, %d relocations, %d compactions\n", seed, run.growths,
                run.relocations, run.compactions);
  }
}
