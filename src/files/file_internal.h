// Inside the file layer: the handle table that runs parallel to the records, the bytes it
// holds, the sequential reader shared by INPUT #, LINE INPUT #, EOF and INPUT$, and table
// helpers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "frame/error_codes.h"
#include "frame/tables.h"
#include "platform/platform_files.h"

struct LockedRange {
  uint64_t first, length;  // length 0: to the end of all offsets
};

// What the buffer of an ordinary file holds.
enum BufferKind : uint8_t {
  BUFFER_EMPTY = 0,
  BUFFER_READ = 1,   // read ahead: `length` valid bytes of the file at `start`
  BUFFER_WRITE = 2,  // written and not yet on disk: `length` bytes for the file at `start`
};

// The transfers of one kind of device, chosen when the record is opened: ordinary files
// (through the buffer) or serial ports (straight to the port). Each moves up to count
// bytes at the record's position and advances it; *done is what was moved.
struct FileDevice {
  int32_t (*read)(int32_t record, uint8_t* out, uint64_t count, uint64_t* done);
  int32_t (*write)(int32_t record, const uint8_t* data, uint64_t count, uint64_t* done);
  // Makes the next byte at the position readable through file_buffered: FILE_OK, FILE_END
  // when there is none, or a failure status.
  int32_t (*fill)(int32_t record);
};

// One buffer per open ordinary file, a window of the file at `start`.
struct FileHandle {
  int fd;
  const FileDevice* device;
  uint8_t* data;
  uint64_t start;
  uint32_t length;
  BufferKind kind;
  uint8_t direct;      // every transfer goes to the system (the file is shared)
  PfIdentity identity;
  LockedRange* locks;
  uint32_t lock_count, lock_capacity;
  // One byte read at `held_at` and not yet consumed: a serial port's next byte, or the
  // byte a sequential reader looked at in a file that has no buffer (direct).
  uint8_t holding;
  uint8_t held_byte;
  uint64_t held_at;
};

constexpr uint32_t FILE_BUFFER_SIZE = 65536;

extern RtFile* file_table;
extern FileHandle* handle_table;
extern uint32_t file_table_size;

// The usual mapping of a status to a BASIC error: FILE_BAD_RECORD 258, FILE_NO_ACCESS 54,
// FILE_NEGATIVE 5, FILE_DENIED 70, anything else 75.
int status_error(int32_t status);
// The record of an open file number, or -1 after raising 52.
int32_t file_number_checked(int32_t file_number);

// ---- Reading in place ----
// The bytes at the record's position that are already held (read ahead, or a held byte),
// to be looked at without a copy; empty when nothing is held there. Valid until the next
// operation on the record.
struct ByteSpan {
  const uint8_t* data;
  uint64_t length;
};
inline ByteSpan file_buffered(int32_t record) {
  const RtFile& f = file_table[record];
  const FileHandle& h = handle_table[record];
  if (h.kind == BUFFER_READ && f.position >= h.start && f.position - h.start < h.length)
    return {h.data + (f.position - h.start), h.start + h.length - f.position};
  if (h.holding && h.held_at == f.position) return {&h.held_byte, 1};
  return {nullptr, 0};
}
// Moves the position past n bytes of file_buffered's span (the last read was not short).
inline void file_consume(int32_t record, uint64_t n) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  if (h.holding && h.held_at == f.position) h.holding = 0;
  f.position += n;
  f.at_eof = 0;
}
// Drops a byte held for a file without a buffer (a serial port keeps its byte).
void file_drop_held(int32_t record);
// Serial ports: bytes received and not yet read, a held byte included.
int64_t file_bytes_waiting(int32_t record);

// The sequential reader of INPUT #, LINE INPUT #, EOF and INPUT$ (INPUT files and serial
// ports). peek and get give the next byte (0-255), -1 at the end (a byte 26 also ends: it
// stays unread and at_eof is set), or -2 after a failed read (the status is in `status`).
struct SeqReader {
  int32_t record;
  int32_t status = FILE_OK;

  explicit SeqReader(int32_t r) : record(r) {}
  ~SeqReader() { file_drop_held(record); }
  SeqReader(const SeqReader&) = delete;
  SeqReader& operator=(const SeqReader&) = delete;

  int peek() {
    ByteSpan s = file_buffered(record);
    if (s.length > 0 && s.data[0] != 26) return s.data[0];
    return peek_slow();
  }
  int get() {
    int c = peek();
    if (c >= 0) file_consume(record, 1);
    return c;
  }
  // Consumes the second byte of a CR LF or LF CR pair after `first`.
  void line_end(int first) {
    int c = peek();
    if ((first == 13 && c == 10) || (first == 10 && c == 13)) get();
  }
  int peek_slow();
};

// FIELD: the bindings of a record are dropped when it closes.
void field_drop_all(RtFile& f);
void field_install_hooks();
