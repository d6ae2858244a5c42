// Serial ports: the COM name rule, and ports opened over pseudo-terminals (the settings read
// back on the other side, bytes both ways, the read time-out).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "file_fixture.h"
#include "frame/error_codes.h"

namespace {

struct NameCase {
  const char* name;
  int32_t result;  // 0 ordinary file, 1 serial, -11 bad
  int port, baud, parity, data_bits, stop_bits, text, lf, rs, cd, cs, ds, op;
};

const NameCase name_cases[] = {
    {"COM1:9600,N,8,1", 1, 1, 9600, 0, 8, 10, 0, 0, 0, 0, 1000, 1000, 10000},
    {"com1:9600,n,8,1", 1, 1, 9600, 0, 8, 10, 0, 0, 0, 0, 1000, 1000, 10000},
    {"COM1:", 1, 1, 300, 1, 7, 10, 0, 0, 0, 0, 1000, 1000, 10000},
    {"COM2:110", 1, 2, 110, 1, 7, 20, 0, 0, 0, 0, 1000, 1000, 10000},  // slow: two stop bits
    {"COM2:110,,5", 1, 2, 110, 1, 5, 15, 0, 0, 0, 0, 1000, 1000, 10000},
    {"COM3:1200,O,5,1.5", 1, 3, 1200, 2, 5, 15, 0, 0, 0, 0, 1000, 1000, 10000},
    {"COM255:19200,PE,6,2,ASC,LF,RS", 1, 255, 19200, 5, 6, 20, 1, 1, 1, 0, 1000, 1000, 10000},
    {"COM1:9600,,,,LF", 1, 1, 9600, 1, 7, 10, 0, 0, 0, 0, 1000, 1000, 10000},  // LF needs ASC
    {"COM1:9600,M,8,1,CD50,CS,DS0,TB2048,RB512", 1, 1, 9600, 4, 8, 10, 0, 0, 0, 50, 1000, 0, 500},
    {"COM1:9600,S,8,1,CD7000,OP", 1, 1, 9600, 3, 8, 10, 0, 0, 0, 7000, 1000, 1000, 10000},
    {"COM1:9600,N,8,1,CD9000", 1, 1, 9600, 0, 8, 10, 0, 0, 0, 9000, 1000, 1000, 65535},
    {"COM1:9600,N,8,1,OP250,BIN", 1, 1, 9600, 0, 8, 10, 0, 0, 0, 0, 1000, 1000, 250},
};

// Names that are not serial ports (0) and serial names with bad parameters (-11).
const struct {
  const char* name;
  int32_t result;
} other_names[] = {
    // Ordinary file names.
    {"COM01:", 0}, {"COM1", 0}, {"COM:", 0}, {"COMX:", 0}, {"COM1x:", 0}, {"CO1:", 0},
    {"COM", 0}, {"comfort.txt", 0},
    // Bad serial names.
    {"COM256:", -11}, {"COM0999:", 0}, {"COM99999999999999999999:", -11},
    {"COM1:9600, N", -11},      // a space
    {"COM1:9600,N,8,1,CS 5", -11},
    {"COM1:0", -11},            // speed must be positive
    {"COM1:9600,X", -11},
    {"COM1:9600,N,9", -11},
    {"COM1:9600,N,8,3", -11},
    {"COM1:9600,N,8,1.5.", -11},
    {"COM1:96.00", -11},        // "." only in the stop bits
    {"COM1:9600,N,8,1,XY", -11},
    {"COM1:9600,N,8,1,CS70000", -11},
    {"COM1:9600,N,8,1,5CS", -11},  // a letter after a digit
    {"COM1:9600,N,8,1,RS,RS", -11},  // an option twice
    {"COM1:9600,N,8,1,ASC5", -11},
};

}  // namespace

TEST(SerialName, Table) {
  for (const NameCase& c : name_cases) {
    RtFile f{};
    int32_t r = serial_name_parse(reinterpret_cast<const uint8_t*>(c.name),
                                  int32_t(std::strlen(c.name)), &f);
    EXPECT_EQ(r, c.result) << c.name;
    if (r != 1) continue;
    EXPECT_EQ(f.com_port, c.port) << c.name;
    EXPECT_EQ(f.baud, c.baud) << c.name;
    EXPECT_EQ(f.parity, c.parity) << c.name;
    EXPECT_EQ(f.data_bits, c.data_bits) << c.name;
    EXPECT_EQ(f.stop_bits, c.stop_bits) << c.name;
    EXPECT_EQ(f.text_mode, c.text) << c.name;
    EXPECT_EQ(f.add_lf, c.lf) << c.name;
    EXPECT_EQ(f.rts_off, c.rs) << c.name;
    EXPECT_EQ(f.cd_timeout, c.cd) << c.name;
    EXPECT_EQ(f.cs_timeout, c.cs) << c.name;
    EXPECT_EQ(f.ds_timeout, c.ds) << c.name;
    EXPECT_EQ(f.open_timeout, c.op) << c.name;
  }
  for (const auto& c : other_names) {
    RtFile f{};
    EXPECT_EQ(serial_name_parse(reinterpret_cast<const uint8_t*>(c.name),
                                int32_t(std::strlen(c.name)), &f),
              c.result)
        << c.name;
    EXPECT_EQ(f.com_port, 0) << c.name << ": nothing is set";
  }
}

class SerialPort : public FileTest {
 protected:
  int master = -1, slave = -1;
  void SetUp() override {
    FileTest::SetUp();
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    setenv("HOWL_COM3", ttyname(slave), 1);
    close(slave);  // the runtime opens the device itself
  }
  void TearDown() override {
    FileTest::TearDown();
    close(master);
    unsetenv("HOWL_COM3");
  }
  std::string from_port(size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[64];
      ssize_t r = read(master, buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, size_t(r));
    }
    return got;
  }
};

TEST_F(SerialPort, SettingsReadBack) {
  struct Case {
    const char* name;
    speed_t speed;
    tcflag_t size, parity;
    bool two_stop;
  } cases[] = {
      {"COM3:9600,N,8,1", B9600, CS8, 0, false},
      {"COM3:", B300, CS7, PARENB, false},
      {"COM3:1200,O,7,2", B1200, CS7, PARENB | PARODD, true},
      {"COM3:2400,S,8,1", B2400, CS8, PARENB | CMSPAR, false},
      {"COM3:4800,M,6,1", B4800, CS6, PARENB | PARODD | CMSPAR, false},
      {"COM3:110,N,5", B110, CS5, 0, true},  // 1.5 stop bits
  };
  for (const Case& c : cases) {
    OPEN(lit(c.name), 1, 0, 0, 1, -1, 0);
    ASSERT_EQ(error(), 0) << c.name;
    termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.name;
    // A pseudo-terminal keeps everything but the word size and the parity switch, which
    // it forces to 8 bits and off.
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parity & (PARODD | CMSPAR)) << c.name;
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != 0) << c.name;
    (void)c.size;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << c.name;
    EXPECT_EQ(t.c_lflag & ICANON, 0u) << c.name;
    CLOSE(1, 1);
  }
  OPEN(lit("COM3:12345"), 1, 0, 0, 1, -1, 0);  // a speed the device does not have
  EXPECT_EQ(error(), ERR_DEVICE_UNAVAILABLE);
  OPEN(lit("COM4:"), 1, 0, 0, 1, -1, 0);  // /dev/ttyS3 is not there or not ours
  int e = error();
  EXPECT_TRUE(e == 68) << e;
}

TEST_F(SerialPort, BytesBothWaysAndTimeout) {
  OPEN(lit("COM3:9600,N,8,1,DS300"), 2, 0, 0, 1, -1, 0);
  ASSERT_EQ(error(), 0);
  PUT_STRING(1, 0, 0, lit("hello"));
  EXPECT_EQ(from_port(5), "hello");
  ASSERT_EQ(write(master, "world!", 6), 6);
  for (int i = 0; i < 100 && LOC(1) < 6; i++) usleep(5000);
  EXPECT_EQ(LOC(1), 6);  // bytes waiting
  RtString* s = INPUT_STRING(5, 1, 1);
  EXPECT_EQ(str(s), "world");
  EXPECT_EQ(LOC(1), 1);
  // Nothing more arrives: the read waits its 300 ms and returns what came.
  auto start = std::chrono::steady_clock::now();
  s = INPUT_STRING(4, 1, 1);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(str(s), "!");
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(error(), 0);
  SEEK(1, 5);  // a port has no position
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
  CLOSE(1, 1);

  // ASC with LF: a carriage return goes out with a line feed; an INPUT port reads lines.
  OPEN(lit("COM3:9600,N,8,1,ASC,LF,DS0"), 4, 0, 0, 1, -1, 0);
  ASSERT_EQ(error(), 0);
  PRINT_FILE(1, lit("line"), 0, 0, 1);
  EXPECT_EQ(from_port(7), "line\r\n\n");
  CLOSE(1, 1);
  OPEN(lit("COM3:9600,N,8,1,DS200"), 3, 0, 0, 1, -1, 0);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(EOF_FUNCTION(1), -1);  // nothing waiting
  ASSERT_EQ(write(master, "12,ab\r\n", 7), 7);
  for (int i = 0; i < 100 && LOC(1) < 7; i++) usleep(5000);
  EXPECT_EQ(EOF_FUNCTION(1), 0);
  int32_t n = 0;
  INPUT_FILE(1, &n, 32);
  RtString* v = var();
  LINE_INPUT_FILE(1, v);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(str(v), "ab");
}
