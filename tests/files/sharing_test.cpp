// Sharing denial and LOCK ranges between two processes (fork) and between two opens in one
// process; held writes reach the file before waits and on time.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "file_fixture.h"
#include "frame/error_codes.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "input/timing.h"

namespace {

// Runs `body` in a child process with a fresh file layer; returns its result (0-255).
int in_child(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    files_reset();  // the child's own opens (inherited descriptors are the parent's)
    pending_error.store(0);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// OPEN in the child: the error it raised (0 = opened).
int child_open(const std::string& name, int mode, int access, int lock) {
  RtString* s = string_from_bytes(name.data(), int32_t(name.size()));
  OPEN(s, mode, access, lock, 1, -1, 0);
  return pending_error.exchange(0);
}

}  // namespace

using Sharing = FileTest;

TEST_F(Sharing, DenialBetweenPrograms) {
  write_file("s", "shared bytes");
  // mode 1 RANDOM 2 BINARY 3 INPUT 4 OUTPUT; access 1 READ WRITE 2 READ 3 WRITE;
  // lock 1 SHARED 2 LOCK READ WRITE 3 LOCK READ 4 LOCK WRITE.
  struct Case {
    const char* what;
    int mode, access, lock;  // the parent's open
    int child_mode, child_access, child_lock;
    int error;
  } cases[] = {
      {"LOCK WRITE lets readers in", 2, 0, 4, 3, 0, 0, 0},
      {"LOCK WRITE refuses writers", 2, 0, 4, 4, 0, 0, 70},
      {"LOCK WRITE: BINARY falls back to reading", 2, 0, 4, 2, 0, 0, 0},
      {"LOCK WRITE refuses READ WRITE", 2, 0, 4, 2, 1, 0, 70},
      {"LOCK READ WRITE refuses readers", 2, 0, 2, 3, 0, 0, 70},
      {"a reader refuses LOCK READ", 3, 0, 0, 2, 0, 3, 70},
      {"a reader allows SHARED", 3, 0, 0, 2, 0, 1, 0},
      {"a writer refuses LOCK WRITE", 2, 3, 0, 2, 2, 4, 70},
      {"a writer allows LOCK READ of a reader", 2, 3, 0, 2, 2, 3, 0},
  };
  for (const Case& c : cases) {
    OPEN(lit("s"), c.mode, c.access, c.lock, 1, -1, 0);
    ASSERT_EQ(error(), 0) << c.what;
    EXPECT_EQ(in_child([&] { return child_open("s", c.child_mode, c.child_access, c.child_lock); }),
              c.error)
        << c.what;
    CLOSE(1, 1);
  }
  // A refused OUTPUT open must not have truncated the file.
  EXPECT_EQ(read_file("s"), "shared bytes");
  // Within one program the same rules hold between two opens.
  OPEN(lit("s"), 2, 0, 2, 1, -1, 0);
  OPEN(lit("s"), 3, 0, 0, 2, -1, 0);
  EXPECT_EQ(error(), ERR_PERMISSION_DENIED);
  EXPECT_EQ(FREEFILE(), 2);
}

TEST_F(Sharing, LockedRanges) {
  write_file("l", std::string(100, 'a'));
  open("l", 2, 1);
  LOCK(1, 11, 20, 3);  // bytes 10-19
  ASSERT_EQ(error(), 0);
  auto child = [](std::function<int()> body) {
    return in_child([&] {
      if (child_open("l", 2, 0, 0) != 0) return 99;
      return body();
    });
  };
  char buf[5];
  EXPECT_EQ(child([&] { GET_BYTES(1, 5, 1, buf, 5); return pending_error.exchange(0); }), 0);
  EXPECT_EQ(child([&] { GET_BYTES(1, 8, 1, buf, 5); return pending_error.exchange(0); }), 70);
  EXPECT_EQ(child([&] { PUT_BYTES(1, 20, 1, "xx", 2); return pending_error.exchange(0); }), 70);
  EXPECT_EQ(child([&] { PUT_BYTES(1, 21, 1, "xx", 2); return pending_error.exchange(0); }), 0);
  EXPECT_EQ(child([&] { LOCK(1, 1, 11, 3); return pending_error.exchange(0); }), 70);
  EXPECT_EQ(child([&] { LOCK(1, 21, 0, 1); return pending_error.exchange(0); }), 0);
  // The reading child's buffer must not hide the lock either: it reads before and after.
  EXPECT_EQ(child([&] {
              GET_BYTES(1, 1, 1, buf, 5);
              GET_BYTES(1, 12, 1, buf, 1);
              return pending_error.exchange(0);
            }),
            70);
  UNLOCK(1, 11, 19, 3);  // not the locked range
  EXPECT_EQ(error(), ERR_PERMISSION_DENIED);
  UNLOCK(1, 11, 20, 3);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(child([&] { GET_BYTES(1, 8, 1, buf, 5); return pending_error.exchange(0); }), 0);
  // A whole-file lock (no range) and a lock to the end of all offsets cover any offset.
  LOCK(1, 0, 0, 0);
  EXPECT_EQ(child([&] { PUT_BYTES(1, 1000000, 1, "x", 1); return pending_error.exchange(0); }), 70);
  UNLOCK(1, 0, 0, 0);
  ASSERT_EQ(file_lock(file_number_record(1), 50, -1), FILE_OK);
  EXPECT_EQ(child([&] { PUT_BYTES(1, 1000000000000, 1, "x", 1); return pending_error.exchange(0); }),
            70);
  EXPECT_EQ(child([&] { PUT_BYTES(1, 50, 1, "x", 1); return pending_error.exchange(0); }), 0);
  EXPECT_EQ(file_unlock(file_number_record(1), 50, -1), FILE_OK);
  EXPECT_EQ(file_unlock(file_number_record(1), 50, -1), FILE_DENIED);  // not locked
  EXPECT_EQ(file_lock(file_number_record(1), -2, 5), FILE_NEGATIVE);
  EXPECT_EQ(file_lock(file_number_record(1), 5, -2), FILE_NEGATIVE);
  EXPECT_EQ(file_lock(77, 0, 5), FILE_BAD_RECORD);
}

TEST_F(Sharing, TwoOpensInOneProgramSeeEachOther) {
  open("c", 2, 1);
  open("c", 2, 2);
  PUT_BYTES(1, 1, 1, "abc", 3);
  char buf[3] = {};
  GET_BYTES(2, 1, 1, buf, 3);  // no delay: the write is visible to the other open at once
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(LOF(2), 3);
  LOCK(2, 2, 2, 3);
  GET_BYTES(1, 2, 1, buf, 1);
  EXPECT_EQ(error(), ERR_PERMISSION_DENIED);
  GET_BYTES(2, 2, 1, buf, 1);
  EXPECT_EQ(error(), 0);
  // RANDOM records by number.
  open("r", 1, 3, 10);
  open("r", 1, 4, 10);
  LOCK(3, 2, 0, 1);  // record 2: bytes 10-19
  PUT_BYTES(4, 1, 1, "x", 1);
  EXPECT_EQ(error(), 0);
  PUT_BYTES(4, 2, 1, "x", 1);
  EXPECT_EQ(error(), ERR_PERMISSION_DENIED);
  LOCK(3, 0, 0, 1);
  EXPECT_EQ(error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(Sharing, HeldWritesReachTheFile) {
  open("w", 4, 1);
  PRINT_FILE(1, lit("soon"), 0, 0, 0);
  EXPECT_EQ(read_file("w"), "") << "a write is held in the buffer";
  delay_for(0.001);  // a wait writes held bytes out first
  EXPECT_EQ(read_file("w"), "soon");
  PRINT_FILE(1, lit(" later"), 0, 0, 0);
  // No wait: the statement checks write the bytes out within 100 ms.
  auto start = std::chrono::steady_clock::now();
  while (read_file("w") != "soon later" &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    statement_end(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(read_file("w"), "soon later");
  EXPECT_LT(ms, 1000);  // loose (the machine is shared): the flush clock asks every 50 ms
  // Another program sees it as well and END closes with everything written.
  EXPECT_EQ(in_child([] {
              std::ifstream in("w");
              std::string s;
              std::getline(in, s);
              return s == "soon later" ? 0 : 1;
            }),
            0);
  PRINT_FILE(1, lit("!"), 0, 0, 1);
  files_close_all();
  EXPECT_EQ(read_file("w"), "soon later!\r\n");
}
