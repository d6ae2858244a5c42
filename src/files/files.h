// Files and serial ports: the open-file records and the file-number map (the handle layer),
// and the BASIC file statements over them (OPEN, CLOSE, FREEFILE, KILL, PRINT #, INPUT #,
// LINE INPUT #, INPUT$, GET, PUT, FIELD, SEEK, LOC, LOF, EOF, LOCK, UNLOCK).
//
// Program thread only. The handle layer never raises errors: it returns 0 or a negative
// status (below); the statements turn statuses into BASIC errors with raise_error and
// return at once, with a zero or empty result, while an error is pending.
//
// Each ordinary file keeps a user-space buffer. Whatever this runtime reads, and whatever is
// on disk after CLOSE, END or the shutdown, is byte for byte what unbuffered transfers would
// give, for any mix of operations on any number of opens of the same file. Written bytes
// reach the file before the program waits (keys, SLEEP, pauses) and at most about 100 ms
// after they were written, so another program sees them a moment later at most. Serial
// ports are not buffered.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "strings/write_items.h"
#include "platform/platform_files.h"

struct RtString;  // strings/strings.h

// ---- Handle-layer statuses --------------------------------------------------------------
// -3 to -9 are the platform's file statuses, taken over as they are.
constexpr int32_t FILE_OK = PF_OK;
constexpr int32_t FILE_SHORT_WRITE = -1;     // fewer bytes written than asked
constexpr int32_t FILE_BAD_RECORD = -2;      // not an open record
constexpr int32_t FILE_NO_ACCESS = PF_NO_ACCESS;    // access not granted / cannot position or measure
constexpr int32_t FILE_NEGATIVE = PF_NEGATIVE;      // a negative offset, size or range
constexpr int32_t FILE_NOT_FOUND = PF_NOT_FOUND;    // file not found (any other open failure)
constexpr int32_t FILE_PATH_NOT_FOUND = PF_PATH_NOT_FOUND;
constexpr int32_t FILE_DENIED = PF_DENIED;          // access denied, sharing or lock violation
constexpr int32_t FILE_NO_DEVICE = PF_NO_DEVICE;    // device not available (serial port)
constexpr int32_t FILE_IO_ERROR = PF_IO_ERROR;
constexpr int32_t FILE_END = -10;            // a read came up short
constexpr int32_t FILE_BAD_DEVICE_NAME = -11;  // a serial name with bad parameters

// ---- The open-file record ---------------------------------------------------------------
struct RtFile {
  uint64_t open_id;        // serial number of the taking, counting from 0 for the whole run
  uint8_t is_open;
  uint8_t can_read, can_write;
  uint8_t deny_read, deny_write;
  uint64_t position;       // offset of the next read or write
  uint8_t at_eof;          // the last read came up short
  int32_t file_number;     // 0 = none
  uint8_t file_mode;       // OPEN_RANDOM, OPEN_BINARY, OPEN_INPUT, OPEN_OUTPUT (APPEND too)
  uint64_t record_length;  // RANDOM; default 128
  uint8_t* record_buffer;  // RANDOM record buffer
  RtString** field_list;   // strings bound by FIELD
  uint32_t field_count, field_capacity;
  uint64_t column;         // output column of a sequential file, from 1
  // Serial ports (com_port 0: an ordinary file).
  uint8_t com_port;
  int32_t baud;
  int8_t parity;           // 0 N, 1 E, 2 O, 3 S, 4 M, 5 PE
  int8_t data_bits;        // 5-8
  int8_t stop_bits;        // 10 one, 15 one and a half, 20 two
  int8_t text_mode;        // 1 ASC, 0 BIN
  int8_t add_lf;           // LF (with ASC only)
  int8_t rts_off;          // RS
  int32_t cd_timeout, cs_timeout, ds_timeout, open_timeout;  // ms
};

// ---- Handle layer -----------------------------------------------------------------------
// access: bit 0 read, bit 1 write; lock: bit 0 deny read, bit 1 deny write; creation 0 open
// an existing file, 1 create when missing, 2 create or truncate, 3 read and write with the
// fall-back to read only, then write only. Returns the record index or a status.
int32_t file_open(RtString* name, int32_t access, int32_t lock, int32_t creation);
int32_t file_close(int32_t record);
// offset -1 = the current position. A short read fills the rest of the buffer with zeros,
// sets at_eof and returns FILE_END.
int32_t file_read(int32_t record, int64_t offset, void* buffer, int64_t count);
uint64_t file_last_read();
int32_t file_write(int32_t record, int64_t offset, const void* data, int64_t count);
int32_t file_seek(int32_t record, int64_t offset);
int64_t file_tell(int32_t record);       // position, or -2
int64_t file_size(int32_t record);       // size, or -2 / -3
int32_t file_at_end(int32_t record);     // 1 when position >= size, 0, or -2
// first -1 = from 0; last -1 = to the end of all offsets.
int32_t file_lock(int32_t record, int64_t first, int64_t last);
int32_t file_unlock(int32_t record, int64_t first, int64_t last);
int32_t file_number_state(int32_t file_number);  // -2 below 1, 1 open, 0 free
void bind_file_number(int32_t file_number, int32_t record);
void unbind_file_number(int32_t file_number);
int32_t free_file_number();
RtFile* file_record(int32_t record);              // null when not an open record
int32_t file_number_record(int32_t file_number);  // record index, or -1

// The serial device name rule: 0 an ordinary file name, 1 a serial name (its settings are
// written to *settings), FILE_BAD_DEVICE_NAME a serial name with bad parameters.
int32_t serial_name_parse(const uint8_t* name, int32_t length, RtFile* settings);

// ---- Statements -------------------------------------------------------------------------
// String arguments are not consumed (the statement's cleanup releases temps).

// OPEN's clauses. A mode, access or lock outside these values is error 5.
enum OpenMode : int32_t {
  OPEN_MODE_DEFAULT = 0,  // no FOR clause: RANDOM
  OPEN_RANDOM = 1,
  OPEN_BINARY = 2,
  OPEN_INPUT = 3,
  OPEN_OUTPUT = 4,
  OPEN_APPEND = 5,
};
enum OpenAccess : int32_t {
  OPEN_ACCESS_DEFAULT = 0,  // no ACCESS clause
  OPEN_READ_WRITE = 1,
  OPEN_READ = 2,
  OPEN_WRITE = 3,
};
enum OpenLock : int32_t {
  OPEN_LOCK_DEFAULT = 0,  // no lock clause
  OPEN_SHARED = 1,
  OPEN_LOCK_READ_WRITE = 2,
  OPEN_LOCK_READ = 3,
  OPEN_LOCK_WRITE = 4,
};
void OPEN(RtString* name, OpenMode mode, OpenAccess access, OpenLock lock, int32_t file_number,
          int64_t record_length, int32_t length_given);
// OPEN mode$, #n, name$[, length]: R, B, I, O or A in either case.
void OPEN_SHORT(RtString* mode, int32_t file_number, RtString* name, int64_t record_length,
                int32_t length_given);
void CLOSE(int32_t file_number, int32_t passed);  // passed 0: every file
int32_t FREEFILE();
void KILL(RtString* pattern);

// PRINT # of text already formatted; then one space (space), the move to the next 14-column
// zone (zone) and CR LF (line_end) as the flags ask.
void PRINT_FILE(int32_t file_number, RtString* text, uint8_t space, uint8_t zone,
                uint8_t line_end);
// WRITE #n, items: the line write_text gives, then CR LF.
void WRITE_FILE(int32_t file_number, std::initializer_list<WriteItem> items);
// INPUT # into one variable: target is the variable's storage, or its RtString for a
// string; type is its type word (frame/type_words.h).
void INPUT_FILE(int32_t file_number, void* target, int32_t type);
void LINE_INPUT_FILE(int32_t file_number, RtString* target);
// INPUT$(count[, #file]): file_given 0 reads the keyboard.
RtString* INPUT_STRING(int32_t count, int32_t file_number, int32_t file_given);

// GET/PUT #n[, position], variable: a block of bytes (numbers, fixed strings, records) or a
// variable-length string.
void GET_BYTES(int32_t file_number, int64_t position, int32_t position_given, void* address,
               int64_t length);
void PUT_BYTES(int32_t file_number, int64_t position, int32_t position_given,
               const void* address, int64_t length);
void GET_STRING(int32_t file_number, int64_t position, int32_t position_given,
                RtString* target);
void PUT_STRING(int32_t file_number, int64_t position, int32_t position_given,
                RtString* source);
// GET/PUT #n[, record] without a variable: the record buffer that FIELD binds.
void GET_RECORD(int32_t file_number, int64_t record, int32_t record_given);
void PUT_RECORD(int32_t file_number, int64_t record, int32_t record_given);
struct FieldItem {
  int64_t width;
  RtString* variable;
};
void FIELD(int32_t file_number, std::initializer_list<FieldItem> items);

void SEEK(int32_t file_number, int64_t position);
int64_t SEEK_FUNCTION(int32_t file_number);
int64_t LOC(int32_t file_number);
int64_t LOF(int32_t file_number);
int32_t EOF_FUNCTION(int32_t file_number);  // -1 true, 0 false
// LOCK/UNLOCK #n[, first][ TO last]: passed says which of the two were given.
constexpr int32_t LOCK_FIRST = 1;
constexpr int32_t LOCK_LAST = 2;
void LOCK(int32_t file_number, int64_t first, int64_t last, int32_t passed);
void UNLOCK(int32_t file_number, int64_t first, int64_t last, int32_t passed);

// Byte transfers by file number (the chain hand-over): position -1 = current. Reading past
// the end is no error; file_bytes_read tells how many bytes came.
void file_byte_write(int32_t file_number, int64_t position, const void* address, int64_t count);
void file_byte_read(int32_t file_number, int64_t position, void* address, int64_t count);
uint64_t file_bytes_read();

// ---- Process ----------------------------------------------------------------------------
void files_flush_writes();  // writes every held buffer out (program thread)
// A critical error is about to end the process: every held buffer is written out. From
// another thread than the program's, the program thread is asked to do it (at its next
// statement check) and given up to a second, so the two never touch the buffers at once;
// once the program thread has parked, the caller writes them itself.
void files_flush_at_exit();
void files_close_all();     // END and the shutdown: every file, lowest number first
void files_reset();         // tests: close everything, empty tables, open_id from 0

// ==== The file system: renaming, directories, listings, existence tests =====================
// (file_system.cpp) Names are mapped as the file statements map them: "\" is a path
// separator, relative names start from the working directory. An empty name or one with a
// NUL byte is "Bad file name" (64).
//
// NAME old AS new: renames a file or directory, never replacing anything: the old name
// missing is 53, the new one taken 58, a directory on either way missing 76, a rename the
// system cannot make (a directory into itself, a busy entry) 75, no permission 70, another
// file system 74. It happens whole or not at all.
void NAME(RtString* old_name, RtString* new_name);
// MKDIR (an existing name is 75), RMDIR (empty directories only: a missing one is 76, one
// with entries 75), CHDIR (a missing directory is 76). No permission is 70.
void MKDIR(RtString* path);
void RMDIR(RtString* path);
void CHDIR(RtString* path);
// FILES [pattern]: lists on the write page, in columns 18 characters wide, the entries that
// match the last part of the pattern ("*" and "?"; all entries without a pattern, or when it
// names a directory), directories marked <DIR>, under a line with the directory listed and
// above a line with the bytes free. Nothing matching is 53, a missing directory 76.
// passed 0: no pattern.
void FILES(RtString* pattern, int32_t passed);
// Existence tests: -1 when a file (anything but a directory) or a directory has the name,
// 0 otherwise (never an error).
int32_t file_exists(RtString* name);
int32_t directory_exists(RtString* name);
// The working directory as a new temp string (the system's own form, "/" separators).
RtString* current_directory();
