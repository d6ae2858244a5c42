// Files and serial ports on Linux: opening, positional transfers, sizes, sharing denial and
// byte-range locks (open-file-description locks), wildcard deletion and terminal devices.
//
// Every call returns PF_OK (0) or one of the negative statuses below; the file layer's own
// statuses (files/files.h) take these numbers over.
// Descriptors are opened close-on-exec, so a program that replaces itself leaves none behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum PfStatus : int {
  PF_OK = 0,
  PF_NO_ACCESS = -3,       // the system cannot position or measure the file
  PF_NEGATIVE = -4,        // a range that lies wholly beyond the data offsets
  PF_NOT_FOUND = -5,       // file not found, or any other failed open
  PF_PATH_NOT_FOUND = -6,
  PF_DENIED = -7,          // access denied, sharing or lock violation
  PF_NO_DEVICE = -8,       // device not available (serial port)
  PF_IO_ERROR = -9,        // input/output error
};

// Opens `path` (already in this system's form). creation 0: the file must exist; 1: it is
// created when missing (mode 0666 less the umask). Directories are refused (PF_DENIED).
int pf_open(const char* path, bool read, bool write, int creation, int* fd);
void pf_close(int fd);

// Positional transfers: *done receives the bytes moved (a short read means the end).
int pf_pread(int fd, void* buffer, size_t count, uint64_t offset, size_t* done);
int pf_pwrite(int fd, const void* data, size_t count, uint64_t offset, size_t* done);
int pf_size(int fd, uint64_t* size);   // PF_NO_ACCESS when the system cannot tell
int pf_truncate(int fd, uint64_t size);

// The file's identity, to tell when two opens in this process name the same file.
struct PfIdentity {
  uint64_t device, inode;
};
bool pf_identity(int fd, PfIdentity* id);

// Sharing: records this open's access and denial on the file and checks them against every
// other open of it (in any process of this runtime): an open that wants what another
// denies, or denies what another has, is refused with PF_DENIED and leaves no trace.
int pf_share_claim(int fd, bool readable, bool writable, bool deny_read, bool deny_write);

// Byte ranges are [first, first + length); length 0 means up to the end of all offsets.
// pf_lock_range takes the range for this open alone (PF_DENIED when another open holds any
// of it); a writable open takes it exclusively, a read-only one shared.
int pf_lock_range(int fd, bool writable, uint64_t first, uint64_t length);
int pf_unlock_range(int fd, uint64_t first, uint64_t length);
// 1 when another open holds a lock over part of the range (a data range, or with
// any_claims also the sharing records), 0 when none does, PF_IO_ERROR when the system
// cannot tell.
int pf_range_held_by_other(int fd, uint64_t first, uint64_t length, bool any_claims);

// Deletes every entry of `directory` (empty: the working directory) whose name matches the
// wildcard `name` ("*" and "?") and that is not a directory. 0 when at least one was
// deleted; PF_NOT_FOUND when nothing matched or nothing was deleted; PF_DENIED when a
// deletion was refused for access, or `in_use` says the file is open (the deletion stops
// there); PF_IO_ERROR for any other failed deletion.
int pf_delete_matching(const std::string& directory, const std::string& name,
                       bool (*in_use)(const PfIdentity& file) = nullptr);

// Serial ports over terminal devices. The device of port n is the value of the environment
// variable HOWL_COM<n> when set, else /dev/ttyS<n-1>.
std::string pf_serial_device(int port);
struct PfSerialSettings {
  int32_t baud;
  int8_t parity;     // 0 N, 1 E, 2 O, 3 S, 4 M, 5 PE (even, checked)
  int8_t data_bits;  // 5-8
  int8_t stop_bits;  // 10, 15, 20
  bool rts_off;
};
// Opens the port exclusively (PF_NO_DEVICE when it is missing, busy or refuses the settings).
int pf_serial_open(int port, bool read, bool write, const PfSerialSettings& settings, int* fd);
// Read: waits up to timeout_ms in total for count bytes (0: takes what is there at once).
int pf_serial_read(int fd, void* buffer, size_t count, int timeout_ms, size_t* done);
// Write: waits up to timeout_ms in total for the device to take every byte.
int pf_serial_write(int fd, const void* data, size_t count, int timeout_ms, size_t* done);
int64_t pf_serial_waiting(int fd);  // bytes received and not yet read
