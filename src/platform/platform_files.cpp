// Files and serial ports on Linux (see platform_files.h).
//
// Sharing denial and LOCK ranges both use open-file-description locks, which belong to one
// open of a file (not to the process), so two opens in one program exclude each other like
// two programs do. Data ranges live below 2^62; above it, four regions record the opens:
// who reads, who writes, who denies reading, who denies writing. Each open marks one byte
// of its own in a region (process id and descriptor make it unique), so the marks never
// collide and "is there anybody else" is one test of the whole region.
#include "platform/platform_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t DATA_END = uint64_t(1) << 62;
constexpr uint64_t REGION_SIZE = uint64_t(1) << 44;
enum Region { READERS = 0, WRITERS = 1, DENY_READ = 2, DENY_WRITE = 3 };

uint64_t region_start(Region r) { return DATA_END + uint64_t(r) * REGION_SIZE; }
uint64_t own_mark(int fd) { return (uint64_t(getpid()) << 20) | (uint64_t(fd) & 0xFFFFF); }

int open_status(int error, const char* path) {
  switch (error) {
    case EACCES: case EPERM: case EROFS: case ETXTBSY: case EISDIR: case EBUSY:
      return PF_DENIED;
    case EMFILE: case ENFILE: case EIO: return PF_IO_ERROR;
    case ENXIO: case ENODEV: return PF_NO_DEVICE;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return PF_PATH_NOT_FOUND;
    case ENOENT: {
      // Missing file or missing directory: the directory part decides.
      std::string dir = path;
      size_t slash = dir.rfind('/');
      if (slash == std::string::npos) return PF_NOT_FOUND;
      dir.resize(slash == 0 ? 1 : slash);
      struct stat st;
      return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? PF_NOT_FOUND
                                                                : PF_PATH_NOT_FOUND;
    }
    default: return PF_NOT_FOUND;
  }
}

int transfer_status(int error) {
  return error == EACCES || error == EPERM ? PF_DENIED : PF_IO_ERROR;
}

int set_lock(int fd, short type, uint64_t first, uint64_t length) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(first);
  fl.l_len = off_t(length);
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? PF_DENIED : PF_IO_ERROR;
  }
  return 0;
}

int held_by_other(int fd, uint64_t first, uint64_t length) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(first);
  fl.l_len = off_t(length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return PF_IO_ERROR;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

// The data range [first, first + length) clipped below the sharing regions; false when
// nothing of it is left.
bool data_range(uint64_t first, uint64_t length, uint64_t* clipped) {
  if (first >= DATA_END) return false;
  uint64_t room = DATA_END - first;
  *clipped = length == 0 || length > room ? room : length;
  return true;
}

}  // namespace

int pf_open(const char* path, bool read, bool write, int creation, int* fd) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (creation != 0) flags |= O_CREAT;
  int f;
  do f = open(path, flags, 0666);
  while (f < 0 && errno == EINTR);
  if (f < 0) return open_status(errno, path);
  struct stat st;
  if (fstat(f, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(f);
    return PF_DENIED;
  }
  fcntl(f, F_SETFL, fcntl(f, F_GETFL) & ~O_NONBLOCK);  // opened without waiting (FIFOs)
  *fd = f;
  return 0;
}

void pf_close(int fd) {
  if (fd >= 0) close(fd);
}

int pf_pread(int fd, void* buffer, size_t count, uint64_t offset, size_t* done) {
  *done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = pread(fd, p + *done, count - *done, off_t(offset + *done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return transfer_status(errno);
    }
    if (n == 0) break;
    *done += size_t(n);
  }
  return 0;
}

int pf_pwrite(int fd, const void* data, size_t count, uint64_t offset, size_t* done) {
  *done = 0;
  auto* p = static_cast<const uint8_t*>(data);
  while (*done < count) {
    ssize_t n = pwrite(fd, p + *done, count - *done, off_t(offset + *done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return transfer_status(errno);
    }
    if (n == 0) break;
    *done += size_t(n);
  }
  return 0;
}

int pf_size(int fd, uint64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return PF_NO_ACCESS;
  *size = uint64_t(st.st_size);
  return 0;
}

int pf_truncate(int fd, uint64_t size) {
  while (ftruncate(fd, off_t(size)) != 0) {
    if (errno == EINTR) continue;
    return transfer_status(errno);
  }
  return 0;
}

bool pf_identity(int fd, PfIdentity* id) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  id->device = uint64_t(st.st_dev);
  id->inode = uint64_t(st.st_ino);
  return true;
}

int pf_share_claim(int fd, bool readable, bool writable, bool deny_read, bool deny_write) {
  // A lock needs the matching access: read locks on a readable open, else write locks.
  short type = readable ? F_RDLCK : F_WRLCK;
  uint64_t mark = own_mark(fd);
  struct Claim {
    bool wanted;
    Region mine, conflicting;
  } claims[4] = {{readable, READERS, DENY_READ},
                 {writable, WRITERS, DENY_WRITE},
                 {deny_read, DENY_READ, READERS},
                 {deny_write, DENY_WRITE, WRITERS}};
  // Mark first, then look: of two opens that race, each sees the other and neither wins.
  int status = 0;
  for (const Claim& c : claims)
    if (c.wanted && status == 0) status = set_lock(fd, type, region_start(c.mine) + mark, 1);
  for (const Claim& c : claims) {
    if (!c.wanted || status != 0) continue;
    int held = held_by_other(fd, region_start(c.conflicting), REGION_SIZE);
    if (held != 0) status = held > 0 ? PF_DENIED : PF_IO_ERROR;
  }
  if (status != 0)
    for (const Claim& c : claims)
      if (c.wanted) set_lock(fd, F_UNLCK, region_start(c.mine) + mark, 1);
  return status;
}

int pf_lock_range(int fd, bool writable, uint64_t first, uint64_t length) {
  uint64_t len;
  if (!data_range(first, length, &len)) return PF_NEGATIVE;
  if (writable) return set_lock(fd, F_WRLCK, first, len);
  // A read-only open can only take a shared lock; test first so that it excludes as well.
  int held = held_by_other(fd, first, len);
  if (held != 0) return held > 0 ? PF_DENIED : PF_IO_ERROR;
  return set_lock(fd, F_RDLCK, first, len);
}

int pf_unlock_range(int fd, uint64_t first, uint64_t length) {
  uint64_t len;
  if (!data_range(first, length, &len)) return PF_NEGATIVE;
  return set_lock(fd, F_UNLCK, first, len);
}

int pf_range_held_by_other(int fd, uint64_t first, uint64_t length, bool any_claims) {
  if (any_claims) return held_by_other(fd, first, length);
  uint64_t len;
  if (!data_range(first, length, &len)) return 0;
  return held_by_other(fd, first, len);
}

int pf_delete_matching(const std::string& directory, const std::string& name,
                       bool (*in_use)(const PfIdentity& file)) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return PF_NOT_FOUND;
  // Only "*" and "?" are wildcards: a bracket is an ordinary byte of a name.
  std::string pattern;
  for (char c : name) {
    if (c == '[' || c == ']') pattern += '\\';
    pattern += c;
  }
  int status = PF_NOT_FOUND, deleted = 0;
  while (dirent* entry = readdir(dir)) {
    const char* n = entry->d_name;
    if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
    if (fnmatch(pattern.c_str(), n, 0) != 0) continue;
    struct stat st;
    bool known = fstatat(dirfd(dir), n, &st, 0) == 0;
    if (known && S_ISDIR(st.st_mode)) continue;
    if (known && in_use && in_use(PfIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)})) {
      status = PF_DENIED;
      break;
    }
    if (unlinkat(dirfd(dir), n, 0) == 0) {
      deleted++;
      continue;
    }
    int e = errno;
    bool refused = e == EACCES || e == EPERM || e == EROFS || e == EBUSY || e == ETXTBSY;
    status = refused ? PF_DENIED : PF_IO_ERROR;
    break;
  }
  closedir(dir);
  if (status != PF_NOT_FOUND) return status;
  return deleted > 0 ? 0 : PF_NOT_FOUND;
}

// ---- serial ports ----

std::string pf_serial_device(int port) {
  std::string var = "HOWL_COM" + std::to_string(port);
  const char* named = std::getenv(var.c_str());
  if (named && *named) return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

namespace {

bool speed_code(int32_t baud, speed_t* code) {
  static const struct {
    int32_t baud;
    speed_t code;
  } speeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                {150, B150},       {200, B200},       {300, B300},       {600, B600},
                {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
                {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
                {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000}};
  for (const auto& s : speeds)
    if (s.baud == baud) {
      *code = s.code;
      return true;
    }
  return false;
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits until fd is ready for `events` or the deadline passes; false at the deadline.
bool wait_ready(int fd, short events, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - now_ms();
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, int(left));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

int pf_serial_open(int port, bool read, bool write, const PfSerialSettings& s, int* fd) {
  speed_t speed;
  if (!speed_code(s.baud, &speed)) return PF_NO_DEVICE;
  std::string device = pf_serial_device(port);
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  int f = open(device.c_str(), flags);
  if (f < 0) return PF_NO_DEVICE;
  termios t;
  if (!isatty(f) || flock(f, LOCK_EX | LOCK_NB) != 0 || tcgetattr(f, &t) != 0) {
    close(f);
    return PF_NO_DEVICE;
  }
  ioctl(f, TIOCEXCL);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[s.data_bits - 5];
  // 1.5 stop bits: a UART sends one and a half when two are asked with 5-bit words.
  if (s.stop_bits != 10) t.c_cflag |= CSTOPB;
  switch (s.parity) {
    case 1: case 5: t.c_cflag |= PARENB; break;
    case 2: t.c_cflag |= PARENB | PARODD; break;
    case 3: t.c_cflag |= PARENB | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    default: break;
  }
  t.c_iflag &= ~INPCK;
  if (s.parity != 0) t.c_iflag |= INPCK;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 ||
      tcsetattr(f, TCSANOW, &t) != 0) {
    close(f);
    return PF_NO_DEVICE;
  }
  // RTS follows the option where the device has modem lines (a pseudo-terminal has none).
  int rts = TIOCM_RTS;
  ioctl(f, s.rts_off ? TIOCMBIC : TIOCMBIS, &rts);
  *fd = f;
  return 0;
}

int pf_serial_read(int fd, void* buffer, size_t count, int timeout_ms, size_t* done) {
  *done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  while (*done < count) {
    ssize_t n = ::read(fd, p + *done, count - *done);
    if (n > 0) {
      *done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return transfer_status(errno);
    if (timeout_ms <= 0 || !wait_ready(fd, POLLIN, deadline)) break;
  }
  return 0;
}

int pf_serial_write(int fd, const void* data, size_t count, int timeout_ms, size_t* done) {
  *done = 0;
  auto* p = static_cast<const uint8_t*>(data);
  int64_t deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  while (*done < count) {
    ssize_t n = ::write(fd, p + *done, count - *done);
    if (n > 0) {
      *done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return transfer_status(errno);
    if (!wait_ready(fd, POLLOUT, deadline)) break;
  }
  return 0;
}

int64_t pf_serial_waiting(int fd) {
  int n = 0;
  if (ioctl(fd, FIONREAD, &n) != 0) return 0;
  return n;
}
