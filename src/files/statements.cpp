// The file statements: OPEN, CLOSE, FREEFILE, KILL, PRINT #, LINE INPUT #, INPUT$, GET and
// PUT of bytes and strings, SEEK, LOC, LOF, EOF, LOCK, UNLOCK and the byte transfers.
#include <cstring>
#include <string>

#include "files/file_internal.h"
#include "frame/errors.h"
#include "input/timing.h"
#include "platform/platform_threads.h"
#include "strings/strings.h"

namespace {

// Set by file_byte_read and read back by file_bytes_read. It is reset to 0 at the start of each
// read, so it stays 0 when that read returns early on an error.
uint64_t bytes_read_by_number = 0;

RtString* empty_temp() { return string_from_bytes(nullptr, 0); }

// The variable takes a copy of the bytes (through a read-only view: no temp copy is made).
void assign_bytes(RtString* target, const void* bytes, size_t length) {
  // The length is cast to int32_t. Both LINE_INPUT_FILE and GET_STRING reject text longer than
  // INT32_MAX before they call this.
  string_assign(target, string_literal_len(bytes, int32_t(length)));
}

// The record of a file number in a mode test: -1 after raising 52 or 54.
int32_t record_in_mode(int32_t n, bool ok_random, bool ok_binary, bool ok_input, bool ok_output) {
  int32_t r = file_number_checked(n);
  if (r < 0) return -1;
  uint8_t m = file_table[r].file_mode;
  // APPEND files are stored with mode OPEN_OUTPUT by OPEN, so ok_output admits them as well.
  bool ok = (m == OPEN_RANDOM && ok_random) || (m == OPEN_BINARY && ok_binary) ||
            (m == OPEN_INPUT && ok_input) || (m == OPEN_OUTPUT && ok_output);
  if (!ok) {
    raise_error(ERR_BAD_FILE_MODE);
    return -1;
  }
  return r;
}

// Offset of a 1-based record or byte number: -1 after raising 63.
int64_t numbered_offset(const RtFile& f, int64_t number) {
  if (number < 1) {
    raise_error(ERR_BAD_RECORD_NUMBER);
    return -1;
  }
  // A RANDOM file counts in records of record_length bytes, and every other mode counts in bytes.
  // Record 3 of a 128-byte file starts at (3-1)*128 = 256.
  uint64_t unit = f.file_mode == OPEN_RANDOM ? f.record_length : 1;
  // This rejects any number whose offset would not fit in int64_t, so the product below cannot
  // overflow.
  if (uint64_t(number - 1) > uint64_t(INT64_MAX) / unit) {
    raise_error(ERR_BAD_RECORD_NUMBER);
    return -1;
  }
  return int64_t(uint64_t(number - 1) * unit);
}

int32_t sequential_record(int32_t n) {
  // Only INPUT mode passes, and the file must also be readable.
  int32_t r = record_in_mode(n, false, false, true, false);
  if (r < 0) return -1;
  if (!file_table[r].can_read) {
    raise_error(ERR_PATH_FILE_ACCESS);
    return -1;
  }
  return r;
}

std::string line_text;  // LINE INPUT #'s line, kept between calls for its capacity

}  // namespace

int32_t file_number_checked(int32_t n) {
  // A state of 1 means the number is bound to an open file. Any other state raises the error and
  // returns -1; otherwise the result is the number's index in file_table.
  if (file_number_state(n) != 1) {
    raise_error(ERR_BAD_FILE_NAME_OR_NUMBER);
    return -1;
  }
  return file_number_record(n);
}

// ---- OPEN, CLOSE, FREEFILE, KILL ----

void OPEN(RtString* name, OpenMode mode, OpenAccess access, OpenLock lock, int32_t n,
          int64_t record_length, int32_t length_given) {
  // Each statement returns at once while an earlier error is still pending.
  if (error_pending()) return;
  if (mode == OPEN_MODE_DEFAULT) mode = OPEN_RANDOM;
  if (mode < OPEN_RANDOM || mode > OPEN_APPEND || access < OPEN_ACCESS_DEFAULT ||
      access > OPEN_WRITE || lock < OPEN_LOCK_DEFAULT || lock > OPEN_LOCK_WRITE)
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  // A record_length of -1 counts as not given, even when length_given is set.
  bool length_set = length_given && record_length != -1;
  if (length_set && record_length < 1) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  int32_t state = file_number_state(n);
  if (state < 0) return raise_error(ERR_BAD_FILE_NAME_OR_NUMBER);
  if (state == 1) return raise_error(ERR_FILE_ALREADY_OPEN);

  // The handle layer's access bits (1 read, 2 write) and denial bits (1 read, 2 write).
  static const int32_t clause_access[] = {0, 3, 1, 2};
  // Both tables are indexed by the enum value, with 0 as the default. Access values 1 to 3 give
  // the bits 3, 1 and 2. Lock values 0 to 4 give denials of 0, 0, 3, 1 and 2.
  static const int32_t lock_bits[] = {0, 0, 3, 1, 2};
  int32_t want, creation;
  switch (mode) {
    case OPEN_RANDOM:
    case OPEN_BINARY:
      // RANDOM and BINARY with no ACCESS clause ask for both read and write. An ACCESS clause also
      // changes the creation code passed to file_open.
      want = access ? clause_access[access] : 3;
      creation = access ? 1 : 3;
      break;
    case OPEN_INPUT: want = 1; creation = 0; break;
    case OPEN_OUTPUT: want = 2; creation = 2; break;
    case OPEN_APPEND: want = 2; creation = 1; break;
    default: return;  // checked above
  }
  // For INPUT, OUTPUT and APPEND, an ACCESS clause replaces the bits the mode chose above. The
  // test relies on RANDOM and BINARY being the two lowest modes.
  if (access != OPEN_ACCESS_DEFAULT && mode > OPEN_BINARY) want = clause_access[access];
  int32_t r = file_open(name, want, lock_bits[lock], creation);
  if (r < 0) {
    switch (r) {
      case FILE_PATH_NOT_FOUND: return raise_error(ERR_PATH_NOT_FOUND);
      case FILE_DENIED: return raise_error(ERR_PERMISSION_DENIED);
      case FILE_NO_DEVICE: return raise_error(ERR_DEVICE_UNAVAILABLE);
      case FILE_BAD_DEVICE_NAME: return raise_error(ERR_BAD_FILE_NAME);
      // Every failure code not listed here is reported as file not found.
      default: return raise_error(ERR_FILE_NOT_FOUND);
    }
  }
  // The number is bound only after file_open succeeds, so a failed OPEN leaves the number free.
  bind_file_number(n, r);
  RtFile& f = file_table[r];
  // APPEND is stored as OUTPUT, so all later mode tests treat it as output. It differs only in the
  // seek to the end below.
  f.file_mode = uint8_t(mode == OPEN_APPEND ? OPEN_OUTPUT : mode);
  f.column = 1;
  if (mode == OPEN_RANDOM) {
    // RANDOM files get a zero-filled record buffer of the record length, which defaults to 128.
    // Other modes keep 128 as their record length.
    f.record_length = length_set ? uint64_t(record_length) : 128;
    f.record_buffer = table_resize<uint8_t>(nullptr, size_t(f.record_length), CRITICAL_FILE_BUFFERS);
    std::memset(f.record_buffer, 0, size_t(f.record_length));
  } else {
    f.record_length = 128;
  }
  // Serial ports skip the size, append and first-byte steps.
  if (f.com_port) return;
  int64_t size = file_size(r);
  if (mode == OPEN_APPEND && size > 0) file_seek(r, size);
  if (mode == OPEN_INPUT && size > 0 && f.can_read) {
    uint8_t first;
    int32_t status = file_read(r, 0, &first, 1);
    if (status != FILE_OK)
      return raise_error(status == FILE_DENIED ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS);
    // An input file whose first byte is 26 is marked at end from the start, so EOF is true right
    // away. The position is then put back to 0.
    if (first == 26) f.at_eof = 1;
    file_seek(r, 0);
  }
}

void OPEN_SHORT(RtString* mode, int32_t n, RtString* name, int64_t record_length,
                int32_t length_given) {
  if (error_pending()) return;
  OpenMode m = OPEN_MODE_DEFAULT;
  if (mode->len > 0) {
    // OR-ing with 0x20 folds the upper-case letters, so "R" and "r" both select RANDOM. An empty
    // mode string or any other first letter raises bad file mode.
    switch (mode->text[0] | 0x20) {
      case 'r': m = OPEN_RANDOM; break;
      case 'b': m = OPEN_BINARY; break;
      case 'i': m = OPEN_INPUT; break;
      case 'o': m = OPEN_OUTPUT; break;
      case 'a': m = OPEN_APPEND; break;
      default: break;
    }
  }
  if (m == OPEN_MODE_DEFAULT) return raise_error(ERR_BAD_FILE_MODE);
  OPEN(name, m, OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, n, record_length, length_given);
}

void CLOSE(int32_t n, int32_t passed) {
  if (error_pending()) return;
  // With no number given, every file is closed. A number below 1, or one that is not open, is
  // ignored without an error.
  if (!passed) return files_close_all();
  if (n < 1 || file_number_state(n) != 1) return;
  int32_t status = file_close(file_number_record(n));
  if (status != FILE_OK) raise_error(status_error(status));
}

int32_t FREEFILE() {
  if (error_pending()) return 0;
  return free_file_number();
}

void KILL(RtString* pattern) {
  if (error_pending()) return;
  std::string path(reinterpret_cast<const char*>(pattern->text), size_t(pattern->len));
  // Backslashes are turned into slashes before the path is split at the last slash into a
  // directory and a name pattern. "A\B.TXT" gives dir "A/" and name "B.TXT".
  for (char& c : path)
    if (c == '\\') c = '/';
  // A path with an embedded NUL byte is reported as not found.
  if (path.find('\0') != std::string::npos) return raise_error(ERR_FILE_NOT_FOUND);
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that ends in a slash leaves no name to match.
  if (name.empty()) return raise_error(ERR_FILE_NOT_FOUND);
  // A file this program has open is not deleted under it.
  auto open_here = [](const PfIdentity& file) {
    // Each open slot other than a serial port is compared by its device and inode with the file
    // about to be deleted.
    for (uint32_t i = 0; i < file_table_size; i++) {
      const FileHandle& h = handle_table[i];
      if (file_table[i].is_open && !file_table[i].com_port &&
          h.identity.device == file.device && h.identity.inode == file.inode)
        return true;
    }
    return false;
  };
  int status = pf_delete_matching(dir, name, open_here);
  // FILE_DENIED from the deletion is reported as file already open. Any other nonzero status is
  // reported as file not found.
  if (status == FILE_DENIED) return raise_error(ERR_FILE_ALREADY_OPEN);
  if (status != 0) return raise_error(ERR_FILE_NOT_FOUND);
}

// ---- sequential text ----

void PRINT_FILE(int32_t n, RtString* text, uint8_t space, uint8_t zone, uint8_t line_end) {
  // A negative file number returns without writing anything.
  if (error_pending() || n < 0) return;
  int32_t r = record_in_mode(n, false, false, false, true);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (!f.can_write) return raise_error(ERR_PATH_FILE_ACCESS);
  int32_t status = file_write(r, -1, text->text, text->len);
  if (status != FILE_OK) return raise_error(status_error(status));
  // The column follows the bytes written. A 13 resets it to 1, a 10 leaves it as it is, and every
  // other byte moves it on by one.
  for (int32_t i = 0; i < text->len; i++) {
    uint8_t c = text->text[i];
    if (c == 13) f.column = 1;
    else if (c != 10) f.column++;
  }
  uint64_t spaces = 0;
  if (space) spaces++;
  if (zone) {
    spaces++;
    uint64_t col = f.column + spaces;
    // A zone pad moves the column to the next 14-column zone start (1, 15, 29, ...). At column 5
    // with only zone set, spaces is 1 and col is 6; then (14 - 5 % 14) % 14 = 9 more, for 10
    // blanks, ending at column 15. At most 15 blanks are needed, which fits in the 32-byte buffer.
    spaces += (14 - (col - 1) % 14) % 14;
  }
  if (spaces) {
    char blanks[32];
    std::memset(blanks, ' ', sizeof blanks);
    status = file_write(r, -1, blanks, int64_t(spaces));
    if (status != FILE_OK) return raise_error(status_error(status));
    f.column += spaces;
  }
  if (line_end) {
    // The line end is always written as CR LF, and the column returns to 1.
    status = file_write(r, -1, "\r\n", 2);
    if (status != FILE_OK) return raise_error(status_error(status));
    f.column = 1;
  }
}

namespace {

// The run of the buffered span up to a line end or a 26: its length, and whether such a
// byte ends it within the span.
uint64_t line_run(ByteSpan s, bool* ended) {
  uint64_t n = 0;
  while (n < s.length && s.data[n] != 13 && s.data[n] != 10 && s.data[n] != 26) n++;
  *ended = n < s.length;
  return n;
}

}  // namespace

void LINE_INPUT_FILE(int32_t n, RtString* target) {
  if (error_pending()) return;
  int32_t r = sequential_record(n);
  if (r < 0) return;
  SeqReader in(r);
  // The usual case: the whole line and its line end lie in the buffered span.
  ByteSpan s = file_buffered(r);
  bool ended;
  uint64_t run = line_run(s, &ended);
  // This is the fast path: the text goes straight from the buffer to the target. The end byte is
  // consumed together with the text and then handed to in.line_end.
  if (ended && s.data[run] != 26) {
    uint8_t end = s.data[run];
    assign_bytes(target, s.data, size_t(run));
    file_consume(r, run + 1);
    in.line_end(end);
    if (in.status != FILE_OK) raise_error(status_error(in.status));
    return;
  }
  int c = in.peek();
  // in.peek and in.get return -2 on a read error, with the status in in.status, and -1 at the end
  // of the data.
  if (c == -2) return raise_error(status_error(in.status));
  // Reading at the end gives the target an empty string before raising input past end.
  if (c == -1) {
    string_assign(target, empty_temp());
    return raise_error(ERR_INPUT_PAST_END);
  }
  // line_text keeps its storage between calls, so long lines do not reallocate on every statement.
  line_text.clear();
  for (;;) {
    // Whole runs of the buffered span at once, up to a line end or a 26.
    s = file_buffered(r);
    run = line_run(s, &ended);
    // When the span ends without a line end or a 26, the loop goes round to refill it. An empty
    // span gives a run of 0 and falls through to in.get for one byte.
    if (run > 0) {
      line_text.append(reinterpret_cast<const char*>(s.data), size_t(run));
      file_consume(r, run);
      if (!ended) continue;
    }
    c = in.get();
    if (c == -2) return raise_error(status_error(in.status));
    if (c == -1) break;
    // A line end is handed to in.line_end, and it is not part of the text. Any other byte returned
    // by in.get is appended to the text.
    if (c == 13 || c == 10) {
      in.line_end(c);
      break;
    }
    line_text.push_back(char(c));
  }
  // A line longer than INT32_MAX bytes cannot become a string, so it raises out of string space.
  if (line_text.size() > size_t(INT32_MAX)) return raise_error(ERR_OUT_OF_STRING_SPACE);
  assign_bytes(target, line_text.data(), line_text.size());
}

RtString* INPUT_STRING(int32_t count, int32_t n, int32_t file_given) {
  if (error_pending()) return empty_temp();
  // With no file number, the count is read from the keyboard instead.
  if (!file_given) return keyboard_input_string(count);
  int32_t r = file_number_checked(n);
  if (r < 0) return empty_temp();
  RtFile& f = file_table[r];
  // Any mode other than BINARY or INPUT raises input past end rather than bad file mode.
  if (f.file_mode != OPEN_BINARY && f.file_mode != OPEN_INPUT) {
    raise_error(ERR_INPUT_PAST_END);
    return empty_temp();
  }
  if (!f.can_read) {
    raise_error(ERR_PATH_FILE_ACCESS);
    return empty_temp();
  }
  // A negative count raises bad file name or number, and a zero count returns an empty string.
  if (count < 0) {
    raise_error(ERR_BAD_FILE_NAME_OR_NUMBER);
    return empty_temp();
  }
  if (count == 0) return empty_temp();
  RtString* result = string_new(uint32_t(count), 1);
  if (f.file_mode == OPEN_BINARY) {
    int32_t status = file_read(r, -1, result->text, count);
    // In BINARY mode, reaching the end is not an error. The result is cut to the bytes actually
    // read, so fewer than count bytes can come back.
    if (status != FILE_OK && status != FILE_END) {
      raise_error(status_error(status));
      return empty_temp();
    }
    uint64_t got = file_last_read();
    if (got == uint64_t(count)) return result;
    RtString* shorter = string_from_bytes(result->text, int32_t(got));
    string_free(result);
    return shorter;
  }
  SeqReader in(r);
  for (int32_t i = 0; i < count;) {
    ByteSpan s = file_buffered(r);
    uint64_t run = 0;
    while (run < s.length && run < uint64_t(count - i) && s.data[run] != 26) run++;
    if (run > 0) {
      std::memcpy(result->text + i, s.data, size_t(run));
      file_consume(r, run);
      i += int32_t(run);
      continue;
    }
    int c = in.get();
    // Running out of data before count bytes raises input past end. This differs from BINARY,
    // which returns the shorter string.
    if (c < 0) {
      raise_error(c == -2 ? status_error(in.status) : ERR_INPUT_PAST_END);
      return empty_temp();
    }
    result->text[i++] = uint8_t(c);
  }
  return result;
}

// ---- records and bytes ----

namespace {

void transfer_block(bool put, int32_t n, int64_t position, int32_t given, void* address,
                    int64_t length) {
  if (error_pending()) return;
  // Only RANDOM and BINARY files pass.
  int32_t r = record_in_mode(n, true, true, false, false);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (put ? !f.can_write : !f.can_read) return raise_error(ERR_PATH_FILE_ACCESS);
  if (length < 0) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  bool random = f.file_mode == OPEN_RANDOM;
  // In RANDOM mode one transfer may not exceed the record length.
  if (random && uint64_t(length) > f.record_length) return raise_error(ERR_BAD_RECORD_LENGTH);
  // An offset of -1 tells file_read and file_write to use the current position. start records
  // where the transfer began, for the record skip below.
  int64_t offset = -1;
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  uint64_t start = given ? uint64_t(offset) : f.position;
  int32_t status = put ? file_write(r, offset, address, length)
                       : file_read(r, offset, address, length);
  // A read that runs past the end of the file is not an error. The bytes it could not fill are
  // left to the caller.
  bool hit_end = !put && status == FILE_END;
  if (hit_end) status = FILE_OK;
  if (status != FILE_OK) return raise_error(status_error(status));
  // After a short RANDOM transfer, the position jumps to the next record boundary. With 128-byte
  // records, 100 bytes at offset 0 leave the position at 128. The jump is skipped when a read hit
  // the end.
  if (random && uint64_t(length) < f.record_length && !hit_end) {
    if (file_seek(r, int64_t(start + f.record_length)) != FILE_OK) return raise_error(ERR_BAD_FILE_MODE);
  }
}

// The two forms of a string's length prefix in a RANDOM record.
int prefix_size(uint64_t length) { return length <= 32767 ? 2 : 8; }
// Lengths up to 32767 take two little-endian bytes. Longer lengths take eight: the low 15 bits
// with bit 15 set, then six bytes of length >> 15. The length 40000 gives 40 9C 01 00 00 00 00 00.
void write_prefix(uint8_t* out, uint64_t length) {
  if (length <= 32767) {
    out[0] = uint8_t(length);
    out[1] = uint8_t(length >> 8);
    return;
  }
  uint16_t low = uint16_t((length & 0x7FFF) | 0x8000);
  out[0] = uint8_t(low);
  out[1] = uint8_t(low >> 8);
  uint64_t high = length >> 15;
  for (int i = 0; i < 6; i++) out[2 + i] = uint8_t(high >> (8 * i));
}

}  // namespace

void GET_BYTES(int32_t n, int64_t position, int32_t given, void* address, int64_t length) {
  transfer_block(false, n, position, given, address, length);
}

void PUT_BYTES(int32_t n, int64_t position, int32_t given, const void* address, int64_t length) {
  transfer_block(true, n, position, given, const_cast<void*>(address), length);
}

void GET_STRING(int32_t n, int64_t position, int32_t given, RtString* target) {
  if (error_pending()) return;
  int32_t r = record_in_mode(n, true, true, false, false);
  if (r < 0) return;
  RtFile& f = file_table[r];
  // In BINARY mode the string is filled in place to its current length, so a read-only string is
  // refused. A string with a field binding is then passed to string_field_update, when that is
  // set.
  if (f.file_mode == OPEN_BINARY) {
    if (target->is_readonly) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    transfer_block(false, n, position, given, target->text, target->len);
    if (target->field_binding && string_field_update) string_field_update(target);
    return;
  }
  if (!f.can_read) return raise_error(ERR_PATH_FILE_ACCESS);
  uint64_t length = f.record_length;
  // A record of 1 byte cannot hold even the 2-byte length prefix.
  if (length <= 1) return raise_error(ERR_BAD_RECORD_LENGTH);
  int64_t offset = int64_t(f.position);
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  // The whole record is read at once, so the position ends up just past the bytes actually read.
  uint8_t* record = table_resize<uint8_t>(nullptr, size_t(length), CRITICAL_FILE_BUFFERS);
  int32_t status = file_read(r, offset, record, int64_t(length));
  uint64_t got = file_last_read();
  if (status == FILE_END) status = FILE_OK;
  if (status != FILE_OK) {
    std::free(record);
    return raise_error(status_error(status));
  }
  // Reading at the very end of the file gives an empty string, not an error.
  if (got == 0) {  // at the very end of the file
    std::free(record);
    string_assign(target, empty_temp());
    return;
  }
  uint64_t text_length = uint64_t(record[0]) | uint64_t(record[1]) << 8;
  uint64_t header = 2;
  // Bit 15 of the first two bytes marks the eight-byte prefix form that write_prefix produces.
  // That form needs a record of at least 8 bytes.
  if (text_length & 0x8000) {
    if (length < 8) {
      std::free(record);
      return raise_error(ERR_BAD_RECORD_LENGTH);
    }
    uint64_t high = 0;
    for (int i = 0; i < 6; i++) high |= uint64_t(record[2 + i]) << (8 * i);
    text_length = (text_length & 0x7FFF) | high << 15;
    header = 8;
  }
  // A prefix that claims more text than the record holds, or more than a string can take, raises
  // bad record length. The position is put back to the record start first.
  if (text_length > length - header || text_length > uint64_t(INT32_MAX)) {
    std::free(record);
    file_seek(r, offset);
    return raise_error(ERR_BAD_RECORD_LENGTH);
  }
  assign_bytes(target, record + header, size_t(text_length));
  std::free(record);
}

void PUT_STRING(int32_t n, int64_t position, int32_t given, RtString* source) {
  if (error_pending()) return;
  int32_t r = record_in_mode(n, true, true, false, false);
  if (r < 0) return;
  RtFile& f = file_table[r];
  // BINARY mode writes only the raw text, with no length prefix.
  if (f.file_mode == OPEN_BINARY)
    return transfer_block(true, n, position, given, source->text, source->len);
  if (!f.can_write) return raise_error(ERR_PATH_FILE_ACCESS);
  uint64_t length = uint64_t(source->len);
  int header = prefix_size(length);
  // The prefix and the text together must fit in one record. A 126-byte string needs a record of
  // at least 128 bytes.
  if (header + length > f.record_length) return raise_error(ERR_BAD_RECORD_LENGTH);
  int64_t offset = int64_t(f.position);
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  uint8_t prefix[8];
  write_prefix(prefix, length);
  // The prefix goes at the record offset and the text follows it at the current position.
  int32_t status = file_write(r, offset, prefix, header);
  if (status == FILE_OK) status = file_write(r, -1, source->text, source->len);
  if (status != FILE_OK) return raise_error(status_error(status));
  // The position always moves to the start of the next record, whatever the string's length.
  if (file_seek(r, int64_t(uint64_t(offset) + f.record_length)) != FILE_OK) raise_error(ERR_BAD_FILE_MODE);
}

// ---- positions and sizes ----

void SEEK(int32_t n, int64_t position) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  // The position is 1-based in records for RANDOM files and in bytes for every other mode, as
  // numbered_offset works it out.
  int64_t offset = numbered_offset(file_table[r], position);
  if (offset < 0) return;
  int32_t status = file_seek(r, offset);
  if (status != FILE_OK) raise_error(status_error(status));
}

int64_t SEEK_FUNCTION(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  const RtFile& f = file_table[r];
  // This is the number of the next record or byte. Position 256 with 128-byte records gives 3, and
  // byte position 0 gives 1.
  if (f.file_mode == OPEN_RANDOM) return int64_t(f.position / f.record_length + 1);
  return int64_t(f.position + 1);
}

int64_t LOC(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  const RtFile& f = file_table[r];
  // For a serial port, LOC is the number of bytes waiting.
  if (f.com_port) return file_bytes_waiting(r);
  switch (f.file_mode) {
    case OPEN_RANDOM: return int64_t(f.position / f.record_length + 1);
    case OPEN_BINARY: return int64_t(f.position);
    // Sequential files count in 128-byte blocks. Position 0 and positions 1 to 128 give 1, and 129
    // gives 2. BINARY gives the 0-based byte position.
    default: return f.position == 0 ? 1 : int64_t((f.position - 1) / 128 + 1);
  }
}

int64_t LOF(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  int64_t size = file_size(r);
  // A negative size from file_size is a status code and is raised as that status's error.
  if (size < 0) {
    raise_error(status_error(int32_t(size)));
    return 0;
  }
  return size;
}

int32_t EOF_FUNCTION(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  RtFile& f = file_table[r];
  // Modes other than INPUT report only the at_eof flag.
  if (f.file_mode != OPEN_INPUT) return f.at_eof ? -1 : 0;
  if (f.at_eof) return -1;
  if (f.com_port) return file_bytes_waiting(r) == 0 ? -1 : 0;
  // An INPUT file that cannot be read is tested with file_at_end, not by peeking.
  if (!f.can_read) return file_at_end(r) ? -1 : 0;
  // At the end of the data, or before a closing 26.
  SeqReader in(r);
  int c = in.peek();
  if (c == -2) {
    raise_error(status_error(in.status));
    return 0;
  }
  return c < 0 ? -1 : 0;
}

// ---- locks ----

namespace {

void lock_statement(bool lock, int32_t n, int64_t first, int64_t last, int32_t passed) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  const RtFile& f = file_table[r];
  int64_t from = -1, to = -1;
  // A range applies only to RANDOM and BINARY files when at least one bound is passed. Otherwise
  // from and to stay -1 for file_lock and file_unlock.
  if (f.file_mode <= OPEN_BINARY && (passed & (LOCK_FIRST | LOCK_LAST))) {
    uint64_t unit = f.file_mode == OPEN_RANDOM ? f.record_length : 1;
    int64_t a = passed & LOCK_FIRST ? first : 1;
    // A missing first bound is 1, and a missing last bound equals the first.
    int64_t b = passed & LOCK_LAST ? last : a;
    if (a < 1 || b < 1) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    if (uint64_t(b) > uint64_t(INT64_MAX) / unit) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    from = int64_t(uint64_t(a - 1) * unit);
    // Record numbers become an inclusive byte range. Records 2 to 3 of a 128-byte file give bytes
    // 128 to 383. The test above keeps b * unit within int64_t.
    to = int64_t(uint64_t(b) * unit - 1);
  }
  int32_t status = lock ? file_lock(r, from, to) : file_unlock(r, from, to);
  if (status != FILE_OK) raise_error(status_error(status));
}

}  // namespace

void LOCK(int32_t n, int64_t first, int64_t last, int32_t passed) {
  lock_statement(true, n, first, last, passed);
}

void UNLOCK(int32_t n, int64_t first, int64_t last, int32_t passed) {
  lock_statement(false, n, first, last, passed);
}

// ---- byte transfers by number ----

void file_byte_write(int32_t n, int64_t position, const void* address, int64_t count) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  // These transfers skip the mode test: any open file number with the needed access is accepted,
  // and position goes straight to file_write or file_read.
  if (!file_table[r].can_write) return raise_error(ERR_PATH_FILE_ACCESS);
  int32_t status = file_write(r, position, address, count);
  if (status != FILE_OK) raise_error(status_error(status));
}

void file_byte_read(int32_t n, int64_t position, void* address, int64_t count) {
  bytes_read_by_number = 0;
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  if (!file_table[r].can_read) return raise_error(ERR_PATH_FILE_ACCESS);
  int32_t status = file_read(r, position, address, count);
  bytes_read_by_number = file_last_read();
  // Reaching the end is not an error here. The count of bytes actually read is left in
  // bytes_read_by_number.
  if (status != FILE_OK && status != FILE_END) raise_error(status_error(status));
}

uint64_t file_bytes_read() { return bytes_read_by_number; }
