// The file statements: OPEN, CLOSE, FREEFILE, KILL, PRINT #, LINE INPUT #, INPUT$, GET and
// PUT of bytes and strings, SEEK, LOC, LOF, EOF, LOCK, UNLOCK and the byte transfers.
#include <cstring>
#include <string>

#include "files/file_internal.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "input/timing.h"
#include "platform/platform_threads.h"
#include "strings/strings.h"

namespace {

constexpr uint8_t MODE_RANDOM = 1, MODE_BINARY = 2, MODE_INPUT = 3, MODE_OUTPUT = 4;
uint64_t bytes_read_by_number = 0;

RtString* empty_temp() { return string_from_bytes(nullptr, 0); }

// The variable takes a copy of the bytes (through a read-only view: no temp copy is made).
void assign_bytes(RtString* target, const void* bytes, size_t length) {
  string_assign(target, string_literal_len(bytes, int32_t(length)));
}

// The record of a file number in a mode test: -1 after raising 52 or 54.
int32_t record_in_mode(int32_t n, bool ok_random, bool ok_binary, bool ok_input, bool ok_output) {
  int32_t r = file_number_checked(n);
  if (r < 0) return -1;
  uint8_t m = file_table[r].file_mode;
  bool ok = (m == MODE_RANDOM && ok_random) || (m == MODE_BINARY && ok_binary) ||
            (m == MODE_INPUT && ok_input) || (m == MODE_OUTPUT && ok_output);
  if (!ok) {
    raise_error(54);
    return -1;
  }
  return r;
}

// Offset of a 1-based record or byte number: -1 after raising 63.
int64_t numbered_offset(const RtFile& f, int64_t number) {
  if (number < 1) {
    raise_error(63);
    return -1;
  }
  uint64_t unit = f.file_mode == MODE_RANDOM ? f.record_length : 1;
  if (uint64_t(number - 1) > uint64_t(INT64_MAX) / unit) {
    raise_error(63);
    return -1;
  }
  return int64_t(uint64_t(number - 1) * unit);
}

int32_t sequential_record(int32_t n) {
  int32_t r = record_in_mode(n, false, false, true, false);
  if (r < 0) return -1;
  if (!file_table[r].can_read) {
    raise_error(75);
    return -1;
  }
  return r;
}

std::string line_text;  // LINE INPUT #'s line, kept between calls for its capacity

}  // namespace

int32_t file_number_checked(int32_t n) {
  if (file_number_state(n) != 1) {
    raise_error(52);
    return -1;
  }
  return file_number_record(n);
}

// ---- sequential bytes ----

int seq_peek(int32_t record, int32_t* status) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  int c;
  if (h.kind == 1 && f.position >= h.start && f.position < h.start + h.length) {
    c = h.data[f.position - h.start];
  } else {
    uint8_t b;
    uint64_t got;
    *status = file_transfer_in(record, &b, 1, &got);
    if (*status != FILE_OK) return -2;
    if (got == 0) {
      f.at_eof = 1;
      return -1;
    }
    seq_unget(record, b);
    c = b;
  }
  if (c == 26) {
    f.at_eof = 1;
    return -1;
  }
  return c;
}

int seq_get(int32_t record, int32_t* status) {
  int c = seq_peek(record, status);
  if (c < 0) return c;
  RtFile& f = file_table[record];
  handle_table[record].pushback = -1;
  f.position++;
  f.at_eof = 0;
  return c;
}

void seq_unget(int32_t record, int byte) {
  RtFile& f = file_table[record];
  if (f.com_port) handle_table[record].pushback = byte;
  f.position--;
}

void seq_line_end(int32_t record, int first, int32_t* status) {
  int c = seq_peek(record, status);
  if ((first == 13 && c == 10) || (first == 10 && c == 13)) seq_get(record, status);
}

// ---- OPEN, CLOSE, FREEFILE, KILL ----

void OPEN(RtString* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
          int64_t record_length, int32_t length_given) {
  if (error_pending()) return;
  if (mode == 0) mode = MODE_RANDOM;
  if (mode < 1 || mode > 5 || access < 0 || access > 3 || lock < 0 || lock > 4)
    return raise_error(5);
  bool length_set = length_given && record_length != -1;
  if (length_set && record_length < 1) return raise_error(5);
  int32_t state = file_number_state(n);
  if (state < 0) return raise_error(52);
  if (state == 1) return raise_error(55);

  static const int32_t clause_access[] = {0, 3, 1, 2};
  static const int32_t lock_bits[] = {0, 0, 3, 1, 2};
  int32_t want, creation;
  switch (mode) {
    case MODE_RANDOM:
    case MODE_BINARY:
      want = access ? clause_access[access] : 3;
      creation = access ? 1 : 3;
      break;
    case MODE_INPUT: want = 1; creation = 0; break;
    case MODE_OUTPUT: want = 2; creation = 2; break;
    default: want = 2; creation = 1; break;  // APPEND
  }
  if (access && mode > MODE_BINARY) want = clause_access[access];
  int32_t r = file_open(name, want, lock_bits[lock], creation);
  if (r < 0) {
    switch (r) {
      case FILE_PATH_NOT_FOUND: return raise_error(76);
      case FILE_DENIED: return raise_error(70);
      case FILE_NO_DEVICE: return raise_error(68);
      case FILE_BAD_DEVICE_NAME: return raise_error(64);
      default: return raise_error(53);
    }
  }
  bind_file_number(n, r);
  RtFile& f = file_table[r];
  f.file_mode = uint8_t(mode == 5 ? MODE_OUTPUT : mode);
  f.column = 1;
  if (mode == MODE_RANDOM) {
    f.record_length = length_set ? uint64_t(record_length) : 128;
    f.record_buffer = static_cast<uint8_t*>(file_alloc(nullptr, size_t(f.record_length), CRITICAL_FILE_BUFFERS));
    std::memset(f.record_buffer, 0, size_t(f.record_length));
  } else {
    f.record_length = 128;
  }
  if (f.com_port) return;
  int64_t size = file_size(r);
  if (mode == 5 && size > 0) file_seek(r, size);
  if (mode == MODE_INPUT && size > 0 && f.can_read) {
    uint8_t first;
    int32_t status = file_read(r, 0, &first, 1);
    if (status != FILE_OK) return raise_error(status == FILE_DENIED ? 70 : 75);
    if (first == 26) f.at_eof = 1;
    file_seek(r, 0);
  }
}

void OPEN_SHORT(RtString* mode, int32_t n, RtString* name, int64_t record_length,
                int32_t length_given) {
  if (error_pending()) return;
  int32_t m = 0;
  if (mode->len > 0) {
    switch (mode->text[0] | 0x20) {
      case 'r': m = MODE_RANDOM; break;
      case 'b': m = MODE_BINARY; break;
      case 'i': m = MODE_INPUT; break;
      case 'o': m = MODE_OUTPUT; break;
      case 'a': m = 5; break;
      default: break;
    }
  }
  if (m == 0) return raise_error(54);
  OPEN(name, m, 0, 0, n, record_length, length_given);
}

void CLOSE(int32_t n, int32_t passed) {
  if (error_pending()) return;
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
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.find('\0') != std::string::npos) return raise_error(53);
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return raise_error(53);
  // A file this program has open is not deleted under it.
  auto open_here = [](const PfIdentity& file) {
    for (uint32_t i = 0; i < file_table_size; i++) {
      const FileHandle& h = handle_table[i];
      if (file_table[i].is_open && !file_table[i].com_port &&
          h.identity.device == file.device && h.identity.inode == file.inode)
        return true;
    }
    return false;
  };
  int status = pf_delete_matching(dir, name, open_here);
  if (status == FILE_DENIED) return raise_error(55);
  if (status != 0) return raise_error(53);
}

// ---- sequential text ----

void PRINT_FILE(int32_t n, RtString* text, uint8_t space, uint8_t zone, uint8_t line_end) {
  if (error_pending() || n < 0) return;
  int32_t r = record_in_mode(n, false, false, false, true);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (!f.can_write) return raise_error(75);
  int32_t status = file_write(r, -1, text->text, text->len);
  if (status != FILE_OK) return raise_error(status_error(status));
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
    status = file_write(r, -1, "\r\n", 2);
    if (status != FILE_OK) return raise_error(status_error(status));
    f.column = 1;
  }
}

void LINE_INPUT_FILE(int32_t n, RtString* target) {
  if (error_pending()) return;
  int32_t r = sequential_record(n);
  if (r < 0) return;
  RtFile& f = file_table[r];
  FileHandle& h = handle_table[r];
  int32_t status = FILE_OK;
  // The usual case: the whole line and its line end lie in the read-ahead.
  if (h.kind == 1 && f.position >= h.start && f.position < h.start + h.length) {
    const uint8_t* p = h.data + (f.position - h.start);
    const uint8_t* end = h.data + h.length;
    const uint8_t* q = p;
    while (q < end && *q != 13 && *q != 10 && *q != 26) q++;
    if (q < end && *q != 26) {
      assign_bytes(target, p, size_t(q - p));
      f.position += uint64_t(q - p) + 1;
      f.at_eof = 0;
      if (q + 1 < end) {
        if ((*q == 13 && q[1] == 10) || (*q == 10 && q[1] == 13)) f.position++;
      } else {
        seq_line_end(r, *q, &status);
        if (status != FILE_OK) raise_error(status_error(status));
      }
      return;
    }
  }
  int c = seq_peek(r, &status);
  if (c == -2) return raise_error(status_error(status));
  if (c == -1) {
    string_assign(target, empty_temp());
    return raise_error(62);
  }
  line_text.clear();
  for (;;) {
    // Whole runs of the read-ahead at once, up to a line end or a 26.
    if (h.kind == 1 && f.position >= h.start && f.position < h.start + h.length) {
      const uint8_t* p = h.data + (f.position - h.start);
      const uint8_t* end = h.data + h.length;
      const uint8_t* q = p;
      while (q < end && *q != 13 && *q != 10 && *q != 26) q++;
      if (q > p) {
        line_text.append(reinterpret_cast<const char*>(p), size_t(q - p));
        f.position += uint64_t(q - p);
        f.at_eof = 0;
        if (q == end) continue;
      }
    }
    c = seq_get(r, &status);
    if (c == -2) return raise_error(status_error(status));
    if (c == -1) break;
    if (c == 13 || c == 10) {
      seq_line_end(r, c, &status);
      break;
    }
    line_text.push_back(char(c));
  }
  if (line_text.size() > size_t(INT32_MAX)) return raise_error(14);
  assign_bytes(target, line_text.data(), line_text.size());
}

RtString* INPUT_STRING(int32_t count, int32_t n, int32_t file_given) {
  if (error_pending()) return empty_temp();
  if (!file_given) {
    if (count < 0) {
      raise_error(52);
      return empty_temp();
    }
    std::string bytes;
    flush_held_output();
    while (int32_t(bytes.size()) < count && !shutting_down.load(std::memory_order_acquire)) {
      uint32_t mark = string_mark();
      RtString* key = INKEY();
      if (key->len > 0) bytes.push_back(char(key->text[0]));
      string_cleanup(mark, 0);
      if (int32_t(bytes.size()) < count) platform_sleep_ms(1);
    }
    return string_from_bytes(bytes.data(), int32_t(bytes.size()));
  }
  int32_t r = file_number_checked(n);
  if (r < 0) return empty_temp();
  RtFile& f = file_table[r];
  if (f.file_mode != MODE_BINARY && f.file_mode != MODE_INPUT) {
    raise_error(62);
    return empty_temp();
  }
  if (!f.can_read) {
    raise_error(75);
    return empty_temp();
  }
  if (count < 0) {
    raise_error(52);
    return empty_temp();
  }
  if (count == 0) return empty_temp();
  RtString* result = string_new(uint32_t(count), 1);
  if (f.file_mode == MODE_BINARY) {
    int32_t status = file_read(r, -1, result->text, count);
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
  for (int32_t i = 0; i < count; i++) {
    int32_t status = FILE_OK;
    int c = seq_get(r, &status);
    if (c < 0) {
      raise_error(c == -2 ? status_error(status) : 62);
      return empty_temp();
    }
    result->text[i] = uint8_t(c);
  }
  return result;
}

// ---- records and bytes ----

namespace {

void transfer_block(bool put, int32_t n, int64_t position, int32_t given, void* address,
                    int64_t length) {
  if (error_pending()) return;
  int32_t r = record_in_mode(n, true, true, false, false);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (put ? !f.can_write : !f.can_read) return raise_error(75);
  if (length < 0) return raise_error(5);
  bool random = f.file_mode == MODE_RANDOM;
  if (random && uint64_t(length) > f.record_length) return raise_error(59);
  int64_t offset = -1;
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  uint64_t start = given ? uint64_t(offset) : f.position;
  int32_t status = put ? file_write(r, offset, address, length)
                       : file_read(r, offset, address, length);
  bool hit_end = !put && status == FILE_END;
  if (hit_end) status = FILE_OK;
  if (status != FILE_OK) return raise_error(status_error(status));
  if (random && uint64_t(length) < f.record_length && !hit_end) {
    if (file_seek(r, int64_t(start + f.record_length)) != FILE_OK) return raise_error(54);
  }
}

// The two forms of a string's length prefix in a RANDOM record.
int prefix_size(uint64_t length) { return length <= 32767 ? 2 : 8; }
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
  if (f.file_mode == MODE_BINARY) {
    if (target->is_readonly) return raise_error(5);
    transfer_block(false, n, position, given, target->text, target->len);
    if (target->field_binding && string_field_update) string_field_update(target);
    return;
  }
  if (!f.can_read) return raise_error(75);
  uint64_t length = f.record_length;
  if (length <= 1) return raise_error(59);
  int64_t offset = int64_t(f.position);
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  auto* record = static_cast<uint8_t*>(file_alloc(nullptr, size_t(length), CRITICAL_FILE_BUFFERS));
  int32_t status = file_read(r, offset, record, int64_t(length));
  uint64_t got = file_last_read();
  if (status == FILE_END) status = FILE_OK;
  if (status != FILE_OK) {
    std::free(record);
    return raise_error(status_error(status));
  }
  if (got == 0) {  // at the very end of the file
    std::free(record);
    string_assign(target, empty_temp());
    return;
  }
  uint64_t text_length = uint64_t(record[0]) | uint64_t(record[1]) << 8;
  uint64_t header = 2;
  if (text_length & 0x8000) {
    if (length < 8) {
      std::free(record);
      return raise_error(59);
    }
    uint64_t high = 0;
    for (int i = 0; i < 6; i++) high |= uint64_t(record[2 + i]) << (8 * i);
    text_length = (text_length & 0x7FFF) | high << 15;
    header = 8;
  }
  if (text_length > length - header || text_length > uint64_t(INT32_MAX)) {
    std::free(record);
    file_seek(r, offset);
    return raise_error(59);
  }
  assign_bytes(target, record + header, size_t(text_length));
  std::free(record);
}

void PUT_STRING(int32_t n, int64_t position, int32_t given, RtString* source) {
  if (error_pending()) return;
  int32_t r = record_in_mode(n, true, true, false, false);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (f.file_mode == MODE_BINARY)
    return transfer_block(true, n, position, given, source->text, source->len);
  if (!f.can_write) return raise_error(75);
  uint64_t length = uint64_t(source->len);
  int header = prefix_size(length);
  if (header + length > f.record_length) return raise_error(59);
  int64_t offset = int64_t(f.position);
  if (given) {
    offset = numbered_offset(f, position);
    if (offset < 0) return;
  }
  uint8_t prefix[8];
  write_prefix(prefix, length);
  int32_t status = file_write(r, offset, prefix, header);
  if (status == FILE_OK) status = file_write(r, -1, source->text, source->len);
  if (status != FILE_OK) return raise_error(status_error(status));
  if (file_seek(r, int64_t(uint64_t(offset) + f.record_length)) != FILE_OK) raise_error(54);
}

// ---- positions and sizes ----

void SEEK(int32_t n, int64_t position) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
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
  if (f.file_mode == MODE_RANDOM) return int64_t(f.position / f.record_length + 1);
  return int64_t(f.position + 1);
}

int64_t LOC(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  const RtFile& f = file_table[r];
  if (f.com_port) {
    return pf_serial_waiting(handle_table[r].fd) + (handle_table[r].pushback >= 0 ? 1 : 0);
  }
  switch (f.file_mode) {
    case MODE_RANDOM: return int64_t(f.position / f.record_length + 1);
    case MODE_BINARY: return int64_t(f.position);
    default: return f.position == 0 ? 1 : int64_t((f.position - 1) / 128 + 1);
  }
}

int64_t LOF(int32_t n) {
  if (error_pending()) return 0;
  int32_t r = file_number_checked(n);
  if (r < 0) return 0;
  int64_t size = file_size(r);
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
  if (f.file_mode != MODE_INPUT) return f.at_eof ? -1 : 0;
  if (f.at_eof) return -1;
  if (f.com_port)
    return handle_table[r].pushback < 0 && pf_serial_waiting(handle_table[r].fd) == 0 ? -1 : 0;
  if (!f.can_read) return file_at_end(r) ? -1 : 0;
  // At the end of the data, or before a closing 26.
  const FileHandle& h = handle_table[r];
  if (h.kind == 1 && f.position >= h.start && f.position < h.start + h.length) {
    if (h.data[f.position - h.start] != 26) return 0;
    f.at_eof = 1;  // as the sequential reader marks a 26
    return -1;
  }
  int32_t status = FILE_OK;
  int c = seq_peek(r, &status);
  if (c == -2) {
    raise_error(status_error(status));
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
  if (f.file_mode <= MODE_BINARY && (passed & 3)) {
    uint64_t unit = f.file_mode == MODE_RANDOM ? f.record_length : 1;
    int64_t a = passed & 1 ? first : 1;
    int64_t b = passed & 2 ? last : a;
    if (a < 1 || b < 1) return raise_error(5);
    if (uint64_t(b) > uint64_t(INT64_MAX) / unit) return raise_error(5);
    from = int64_t(uint64_t(a - 1) * unit);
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
  if (!file_table[r].can_write) return raise_error(75);
  int32_t status = file_write(r, position, address, count);
  if (status != FILE_OK) raise_error(status_error(status));
}

void file_byte_read(int32_t n, int64_t position, void* address, int64_t count) {
  bytes_read_by_number = 0;
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  if (!file_table[r].can_read) return raise_error(75);
  int32_t status = file_read(r, position, address, count);
  bytes_read_by_number = file_last_read();
  if (status != FILE_OK && status != FILE_END) raise_error(status_error(status));
}

uint64_t file_bytes_read() { return bytes_read_by_number; }
