// Inside the file layer: the handle table that runs parallel to the records, the
// sequential byte reader shared by INPUT #, LINE INPUT # and INPUT$, and table helpers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "frame/error_codes.h"
#include "platform/platform_files.h"

struct LockedRange {
  uint64_t first, length;  // length 0: to the end of all offsets
};

// One buffer per open ordinary file: a window of the file at `start`, either read ahead
// (kind 1, `length` valid bytes) or written and not yet on disk (kind 2).
struct FileHandle {
  int fd;
  uint8_t* data;
  uint64_t start;
  uint32_t length;
  uint8_t kind;        // 0 empty, 1 read, 2 write
  uint8_t direct;      // every transfer goes to the system (the file is shared)
  PfIdentity identity;
  LockedRange* locks;
  uint32_t lock_count, lock_capacity;
  int32_t pushback;    // serial ports: a byte put back by the sequential reader, or -1
};

constexpr uint32_t FILE_BUFFER_SIZE = 65536;

extern RtFile* file_table;
extern FileHandle* handle_table;
extern uint32_t file_table_size;

void* file_alloc(void* old, size_t bytes, int critical);

// The usual mapping of a status to a BASIC error: FILE_BAD_RECORD 258, FILE_NO_ACCESS 54,
// FILE_NEGATIVE 5, FILE_DENIED 70, anything else 75.
int status_error(int32_t status);
// The record of an open file number, or -1 after raising 52.
int32_t file_number_checked(int32_t file_number);

// Reads up to count bytes at the record's position through its buffer (no access checks);
// *got is what came, short at the end of the file.
int32_t file_transfer_in(int32_t record, uint8_t* out, uint64_t count, uint64_t* got);

// Sequential reading (INPUT files and serial ports): the next byte (0-255), or -1 at the
// end (a byte 26 also ends: it stays unread and at_eof is set), or -2 after a failed read
// (the status is in *status).
int seq_get(int32_t record, int32_t* status);
int seq_peek(int32_t record, int32_t* status);
void seq_unget(int32_t record, int byte);
// Consumes the second byte of a CR LF or LF CR pair after `first`.
void seq_line_end(int32_t record, int first, int32_t* status);

// FIELD: the bindings of a record are dropped when it closes.
void field_drop_all(RtFile& f);
void field_install_hooks();
