// The handle layer: open-file records, the file-number map, and reads, writes, positions,
// sizes and locks over the platform's files and serial ports, with one user-space buffer
// per ordinary file.
//
// Buffer coherence. The buffer is a window of the file; `position` is always the logical
// offset. A read first writes out held bytes; a write drops read-ahead. When a second open
// of the same file exists in this process, or another process has the file open, every
// open of it goes direct (no buffer), so opens never see each other's bytes late. Another
// process that opens the file later is noticed at the next transfer to the system (each
// fill and flush asks whether anybody else holds a lock on the file).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "files/file_internal.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "platform/platform_threads.h"
#include "strings/strings.h"

RtFile* file_table = nullptr;
FileHandle* handle_table = nullptr;
uint32_t file_table_size = 0;

namespace {

int32_t* free_stack = nullptr;
uint32_t free_count = 0, free_capacity = 0;
int32_t* number_map = nullptr;  // index file number - 1
uint32_t map_size = 0;
uint64_t next_open_id = 0;
uint64_t last_read = 0;
bool hooks_installed = false;
std::thread::id program_thread;  // the thread that opened the first file
uint32_t held_writes = 0;  // buffers with bytes not yet on disk

// The flush clock: a thread that, while any write is held, asks every 50 ms for the
// program thread's next statement check to write everything out (so no byte waits longer
// than 100 ms). It sleeps on the armed word while nothing is held.
std::atomic<int32_t> flush_armed{0};
std::atomic<bool> flush_thread_started{false};
constexpr int FLUSH_DELAY_MS = 50;

void flush_clock() {
  for (;;) {
    flush_armed.wait(0, std::memory_order_acquire);
    platform_sleep_ms(FLUSH_DELAY_MS);
    if (flush_armed.load(std::memory_order_acquire)) request_output_flush();
  }
}

void arm_flush_clock() {
  if (!flush_thread_started.exchange(true)) platform_start_thread(flush_clock, "files-flush");
  if (flush_armed.load(std::memory_order_relaxed) == 0) {
    flush_armed.store(1, std::memory_order_release);
    flush_armed.notify_one();
  }
}

void disarm_flush_clock() {
  if (flush_armed.load(std::memory_order_relaxed) != 0) {
    flush_armed.store(0, std::memory_order_release);
    flush_armed.notify_one();
  }
}

bool valid(int32_t record) {
  return record >= 0 && uint32_t(record) < file_table_size && file_table[record].is_open;
}

// ---- the buffer ----

// Writes held bytes to the file. Returns a status.
int32_t flush_record(int32_t record) {
  FileHandle& h = handle_table[record];
  if (h.kind != BUFFER_WRITE) return FILE_OK;
  uint32_t n = h.length;
  h.kind = BUFFER_EMPTY;
  h.length = 0;
  held_writes--;
  if (held_writes == 0) disarm_flush_clock();
  int held = pf_range_held_by_other(h.fd, h.start, n, false);
  if (held != 0) return held > 0 ? FILE_DENIED : FILE_IO_ERROR;
  size_t done;
  int status = pf_pwrite(h.fd, h.data, n, h.start, &done);
  if (status != 0) return status;
  return done < n ? FILE_SHORT_WRITE : FILE_OK;
}

// Goes direct when anybody else has the file open or holds a lock on it.
void check_shared(FileHandle& h) {
  if (!h.direct && pf_range_held_by_other(h.fd, 0, 0, true) != 0) h.direct = 1;
}

void go_direct(int32_t record) {
  FileHandle& h = handle_table[record];
  flush_record(record);
  h.kind = BUFFER_EMPTY;
  h.length = 0;
  h.direct = 1;
}

int32_t direct_read(FileHandle& h, uint64_t offset, uint8_t* out, uint64_t count,
                    uint64_t* got) {
  *got = 0;
  int held = pf_range_held_by_other(h.fd, offset, count, false);
  if (held != 0) return held > 0 ? FILE_DENIED : FILE_IO_ERROR;
  size_t done;
  note_outside_read();
  int status = pf_pread(h.fd, out, size_t(count), offset, &done);
  *got = done;
  return status;
}

int32_t direct_write(FileHandle& h, uint64_t offset, const uint8_t* data, uint64_t count,
                     uint64_t* put) {
  *put = 0;
  int held = pf_range_held_by_other(h.fd, offset, count, false);
  if (held != 0) return held > 0 ? FILE_DENIED : FILE_IO_ERROR;
  size_t done;
  int status = pf_pwrite(h.fd, data, size_t(count), offset, &done);
  *put = done;
  return status;
}

// ---- ordinary files: through the buffer ----

int32_t ordinary_read(int32_t record, uint8_t* out, uint64_t count, uint64_t* got) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  *got = 0;
  int32_t status = flush_record(record);
  if (status != FILE_OK) return status;
  while (*got < count) {
    uint64_t want = count - *got;
    ByteSpan held = file_buffered(record);
    if (held.length > 0) {
      uint64_t n = held.length < want ? held.length : want;
      std::memcpy(out + *got, held.data, size_t(n));
      *got += n;
      file_consume(record, n);
      continue;
    }
    if (!h.direct) check_shared(h);
    if (h.direct || want >= FILE_BUFFER_SIZE) {
      h.kind = BUFFER_EMPTY;
      uint64_t n;
      status = direct_read(h, f.position, out + *got, want, &n);
      *got += n;
      f.position += n;
      return status;
    }
    if (!h.data) h.data = table_resize<uint8_t>(nullptr, FILE_BUFFER_SIZE, CRITICAL_FILE_BUFFERS);
    uint64_t n;
    h.kind = BUFFER_EMPTY;
    status = direct_read(h, f.position, h.data, FILE_BUFFER_SIZE, &n);
    if (status != FILE_OK) return status;
    if (n == 0) break;
    h.kind = BUFFER_READ;
    h.start = f.position;
    h.length = uint32_t(n);
  }
  return FILE_OK;
}

int32_t ordinary_write(int32_t record, const uint8_t* data, uint64_t count, uint64_t* put) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  *put = 0;
  h.holding = 0;
  if (h.kind == BUFFER_READ) {
    h.kind = BUFFER_EMPTY;
    h.length = 0;
  }
  if (h.kind == BUFFER_WRITE && f.position == h.start + h.length &&
      h.length + count <= FILE_BUFFER_SIZE) {
    std::memcpy(h.data + h.length, data, size_t(count));
    h.length += uint32_t(count);
    f.position += count;
    *put = count;
    return FILE_OK;
  }
  int32_t status = flush_record(record);
  if (status != FILE_OK) return status;
  if (!h.direct) check_shared(h);
  if (h.direct || count >= FILE_BUFFER_SIZE) {
    status = direct_write(h, f.position, data, count, put);
    f.position += *put;
    return status;
  }
  if (!h.data) h.data = table_resize<uint8_t>(nullptr, FILE_BUFFER_SIZE, CRITICAL_FILE_BUFFERS);
  std::memcpy(h.data, data, size_t(count));
  h.kind = BUFFER_WRITE;
  h.start = f.position;
  h.length = uint32_t(count);
  f.position += count;
  *put = count;
  if (held_writes++ == 0) arm_flush_clock();
  return FILE_OK;
}

// Reads ahead at the position; a file without a buffer holds just the next byte.
int32_t ordinary_fill(int32_t record) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  int32_t status = flush_record(record);
  if (status != FILE_OK) return status;
  if (file_buffered(record).length > 0) return FILE_OK;
  if (!h.direct) check_shared(h);
  uint64_t n;
  h.kind = BUFFER_EMPTY;
  if (h.direct) {
    status = direct_read(h, f.position, &h.held_byte, 1, &n);
    if (status != FILE_OK) return status;
    if (n == 0) return FILE_END;
    h.holding = 1;
    h.held_at = f.position;
    return FILE_OK;
  }
  if (!h.data) h.data = table_resize<uint8_t>(nullptr, FILE_BUFFER_SIZE, CRITICAL_FILE_BUFFERS);
  status = direct_read(h, f.position, h.data, FILE_BUFFER_SIZE, &n);
  if (status != FILE_OK) return status;
  if (n == 0) return FILE_END;
  h.kind = BUFFER_READ;
  h.start = f.position;
  h.length = uint32_t(n);
  return FILE_OK;
}

// ---- serial ports: straight to the port ----

int32_t serial_read(int32_t record, uint8_t* out, uint64_t count, uint64_t* got) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  int timeout = f.ds_timeout > 0 ? f.ds_timeout : 0;
  uint64_t done = 0;
  if (h.holding && count > 0) {
    out[0] = h.held_byte;
    h.holding = 0;
    done = 1;
  }
  size_t n = 0;
  note_outside_read();
  int status = done < count ? pf_serial_read(h.fd, out + done, size_t(count - done), timeout, &n)
                            : 0;
  done += n;
  // In ASC mode an end-of-file character ends what was received.
  if (f.text_mode)
    for (uint64_t i = 0; i < done; i++)
      if (out[i] == 26) done = i;
  *got = done;
  f.position += done;
  return status;
}

int32_t serial_write(int32_t record, const uint8_t* data, uint64_t count, uint64_t* put) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  *put = 0;
  int32_t status = FILE_OK;
  size_t n = 0;
  if (f.text_mode && f.add_lf) {
    // LF with ASC: every carriage return goes out followed by a line feed.
    for (uint64_t i = 0; i < count && status == FILE_OK; i++) {
      uint8_t pair[2] = {data[i], 10};
      size_t len = data[i] == 13 ? 2 : 1;
      status = pf_serial_write(h.fd, pair, len, f.cs_timeout, &n);
      if (n < len) break;
      (*put)++;
    }
  } else {
    status = pf_serial_write(h.fd, data, size_t(count), f.cs_timeout, &n);
    *put = n;
  }
  f.position += *put;
  return status;
}

// Receives the next byte and holds it (an end-of-file character in ASC mode is none).
int32_t serial_fill(int32_t record) {
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  if (h.holding) return FILE_OK;
  uint8_t b;
  size_t n = 0;
  note_outside_read();
  int status = pf_serial_read(h.fd, &b, 1, f.ds_timeout > 0 ? f.ds_timeout : 0, &n);
  if (status != 0) return status;
  if (n == 0 || (f.text_mode && b == 26)) return FILE_END;
  h.holding = 1;
  h.held_byte = b;
  h.held_at = f.position;
  return FILE_OK;
}

const FileDevice ordinary_device = {ordinary_read, ordinary_write, ordinary_fill};
const FileDevice serial_device = {serial_read, serial_write, serial_fill};

int32_t take_record() {
  int32_t r;
  if (free_count > 0) {
    r = free_stack[--free_count];
  } else {
    if (file_table_size == UINT32_MAX / 2) critical_error(CRITICAL_FILE_TABLES);
    uint32_t size = file_table_size ? file_table_size * 2 : 16;
    file_table = table_resize(file_table, size, CRITICAL_FILE_TABLES);
    handle_table = table_resize(handle_table, size, CRITICAL_FILE_TABLES);
    free_stack = table_resize(free_stack, size, CRITICAL_FILE_TABLES);
    free_capacity = size;
    for (uint32_t i = file_table_size; i < size; i++) {
      std::memset(&file_table[i], 0, sizeof(RtFile));
      std::memset(&handle_table[i], 0, sizeof(FileHandle));
      handle_table[i].fd = -1;
    }
    // New records go on the free stack so that the lowest index is taken first.
    for (uint32_t i = size; i-- > file_table_size + 1;) free_stack[free_count++] = int32_t(i);
    r = int32_t(file_table_size);
    file_table_size = size;
  }
  std::memset(&file_table[r], 0, sizeof(RtFile));
  FileHandle& h = handle_table[r];
  uint8_t* data = h.data;  // the transfer buffer is kept for the next open
  std::free(h.locks);
  std::memset(&h, 0, sizeof(FileHandle));
  h.data = data;
  h.fd = -1;
  file_table[r].open_id = next_open_id++;
  return r;
}

void release_record(int32_t r) {
  file_table[r].is_open = 0;
  if (free_count == free_capacity) critical_error(CRITICAL_FILE_TABLES);
  free_stack[free_count++] = r;
}

void install_hooks() {
  if (hooks_installed) return;
  hooks_installed = true;
  program_thread = std::this_thread::get_id();
  events_set_output_flush(files_flush_writes);
  events_set_exit_flush(files_flush_at_exit);
  field_install_hooks();
}

std::string system_path(const RtString* name) {
  std::string path(reinterpret_cast<const char*>(name->text), size_t(name->len));
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

int32_t open_serial(int32_t r, int32_t access) {
  RtFile& f = file_table[r];
  PfSerialSettings s{f.baud, f.parity, f.data_bits, f.stop_bits, f.rts_off != 0};
  int fd;
  int status = pf_serial_open(f.com_port, access & 1, access & 2, s, &fd);
  if (status != 0) return FILE_NO_DEVICE;
  handle_table[r].fd = fd;
  handle_table[r].direct = 1;
  handle_table[r].device = &serial_device;
  return FILE_OK;
}

int32_t open_ordinary(int32_t r, const std::string& path, int32_t access, int32_t lock,
                      int32_t creation) {
  RtFile& f = file_table[r];
  FileHandle& h = handle_table[r];
  if (path.empty() || path.find('\0') != std::string::npos) return FILE_NOT_FOUND;
  struct Try {
    bool read, write;
  } tries[3] = {{(access & 1) != 0, (access & 2) != 0}, {true, false}, {false, true}};
  int attempts = creation == 3 ? 3 : 1;
  int status = FILE_NOT_FOUND;
  for (int i = 0; i < attempts; i++) {
    int fd;
    status = pf_open(path.c_str(), tries[i].read, tries[i].write, creation == 0 ? 0 : 1, &fd);
    if (status == 0) {
      status = pf_share_claim(fd, tries[i].read, tries[i].write, lock & 1, lock & 2);
      if (status != 0) pf_close(fd);
    }
    if (status == 0) {
      h.fd = fd;
      f.can_read = tries[i].read;
      f.can_write = tries[i].write;
      break;
    }
  }
  if (status != 0) return status;
  uint64_t size = 0;
  if (creation == 2 && pf_size(h.fd, &size) == 0 && size > 0) {
    status = pf_truncate(h.fd, 0);
    if (status != 0) {
      pf_close(h.fd);
      h.fd = -1;
      return status;
    }
  }
  // Another open of the same file: in this process every open of it goes direct; in
  // another process (it holds a sharing mark) this one does.
  if (pf_identity(h.fd, &h.identity)) {
    for (uint32_t i = 0; i < file_table_size; i++) {
      if (int32_t(i) == r || !file_table[i].is_open || file_table[i].com_port) continue;
      FileHandle& other = handle_table[i];
      if (other.identity.device == h.identity.device && other.identity.inode == h.identity.inode) {
        go_direct(int32_t(i));
        h.direct = 1;
      }
    }
  }
  check_shared(h);
  h.device = &ordinary_device;
  return FILE_OK;
}

// The lock range of the handle layer: first byte and length (0 = to the end of offsets).
int32_t lock_range(int64_t first, int64_t last, uint64_t* start, uint64_t* length) {
  if (first == -1) first = 0;
  if (first < 0 || last < -1) return FILE_NEGATIVE;
  *start = uint64_t(first);
  if (last == -1) {
    *length = 0;
  } else {
    if (last < first) return FILE_NEGATIVE;
    *length = uint64_t(last) - uint64_t(first) + 1;
  }
  return FILE_OK;
}

}  // namespace

int status_error(int32_t status) {
  switch (status) {
    case FILE_BAD_RECORD: return ERR_INVALID_HANDLE;
    case FILE_NO_ACCESS: return ERR_BAD_FILE_MODE;
    case FILE_NEGATIVE: return ERR_ILLEGAL_FUNCTION_CALL;
    case FILE_DENIED: return ERR_PERMISSION_DENIED;
    default: return ERR_PATH_FILE_ACCESS;
  }
}

RtFile* file_record(int32_t record) { return valid(record) ? &file_table[record] : nullptr; }

void file_drop_held(int32_t record) {
  if (!file_table[record].com_port) handle_table[record].holding = 0;
}

int64_t file_bytes_waiting(int32_t record) {
  const FileHandle& h = handle_table[record];
  note_outside_read();
  return pf_serial_waiting(h.fd) + h.holding;
}

int SeqReader::peek_slow() {
  ByteSpan s = file_buffered(record);
  if (s.length == 0) {
    int32_t filled = handle_table[record].device->fill(record);
    if (filled == FILE_END) {
      file_table[record].at_eof = 1;
      return -1;
    }
    if (filled != FILE_OK) {
      status = filled;
      return -2;
    }
    s = file_buffered(record);
  }
  if (s.data[0] == 26) {
    file_table[record].at_eof = 1;
    return -1;
  }
  return s.data[0];
}

int32_t file_open(RtString* name, int32_t access, int32_t lock, int32_t creation) {
  install_hooks();
  int32_t r = take_record();
  RtFile& f = file_table[r];
  f.can_read = access & 1;
  f.can_write = (access & 2) != 0;
  f.deny_read = lock & 1;
  f.deny_write = (lock & 2) != 0;
  int32_t serial = serial_name_parse(name->text, name->len, &f);
  int32_t status;
  if (serial == FILE_BAD_DEVICE_NAME) {
    status = FILE_BAD_DEVICE_NAME;
  } else if (serial == 1) {
    status = open_serial(r, access);
  } else {
    status = open_ordinary(r, system_path(name), access, lock, creation);
  }
  if (status != FILE_OK) {
    release_record(r);
    return status;
  }
  f.is_open = 1;
  return r;
}

int32_t file_close(int32_t record) {
  if (!valid(record)) return FILE_BAD_RECORD;
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  int32_t status = flush_record(record);
  if (f.file_number > 0) unbind_file_number(f.file_number);
  field_drop_all(f);
  std::free(f.record_buffer);
  std::free(f.field_list);
  f.record_buffer = nullptr;
  f.field_list = nullptr;
  f.field_count = f.field_capacity = 0;
  pf_close(h.fd);  // releases every lock of this open
  h.fd = -1;
  h.kind = BUFFER_EMPTY;
  h.holding = 0;
  h.lock_count = 0;
  release_record(record);
  return status;
}

int32_t file_read(int32_t record, int64_t offset, void* buffer, int64_t count) {
  last_read = 0;
  if (!valid(record)) return FILE_BAD_RECORD;
  RtFile& f = file_table[record];
  if (!f.can_read) return FILE_NO_ACCESS;
  if (count < 0) return FILE_NEGATIVE;
  if (offset != -1) {
    int32_t status = file_seek(record, offset);
    if (status != FILE_OK) return status;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t got = 0;
  int32_t status = handle_table[record].device->read(record, out, uint64_t(count), &got);
  last_read = got;
  if (status != FILE_OK) return status;
  if (got < uint64_t(count)) {
    std::memset(out + got, 0, size_t(uint64_t(count) - got));
    f.at_eof = 1;
    return FILE_END;
  }
  f.at_eof = 0;
  return FILE_OK;
}

uint64_t file_last_read() { return last_read; }

int32_t file_write(int32_t record, int64_t offset, const void* data, int64_t count) {
  if (!valid(record)) return FILE_BAD_RECORD;
  RtFile& f = file_table[record];
  if (!f.can_write) return FILE_NO_ACCESS;
  if (count < 0) return FILE_NEGATIVE;
  if (offset != -1) {
    int32_t status = file_seek(record, offset);
    if (status != FILE_OK) return status;
  }
  uint64_t put = 0;
  int32_t status =
      handle_table[record].device->write(record, static_cast<const uint8_t*>(data), uint64_t(count), &put);
  if (status != FILE_OK) return status;
  return put < uint64_t(count) ? FILE_SHORT_WRITE : FILE_OK;
}

int32_t file_seek(int32_t record, int64_t offset) {
  if (!valid(record)) return FILE_BAD_RECORD;
  if (offset < 0) return FILE_NEGATIVE;
  RtFile& f = file_table[record];
  if (f.com_port) return FILE_NO_ACCESS;  // a port cannot be positioned
  f.position = uint64_t(offset);
  return FILE_OK;
}

int64_t file_tell(int32_t record) {
  if (!valid(record)) return FILE_BAD_RECORD;
  return int64_t(file_table[record].position);
}

int64_t file_size(int32_t record) {
  if (!valid(record)) return FILE_BAD_RECORD;
  FileHandle& h = handle_table[record];
  uint64_t size;
  note_outside_read();
  if (pf_size(h.fd, &size) != 0) return FILE_NO_ACCESS;
  if (h.kind == BUFFER_WRITE && h.start + h.length > size) size = h.start + h.length;
  return int64_t(size);
}

int32_t file_at_end(int32_t record) {
  if (!valid(record)) return FILE_BAD_RECORD;
  int64_t size = file_size(record);
  if (size < 0) return 0;
  return file_table[record].position >= uint64_t(size) ? 1 : 0;
}

int32_t file_lock(int32_t record, int64_t first, int64_t last) {
  if (!valid(record)) return FILE_BAD_RECORD;
  uint64_t start, length;
  int32_t status = lock_range(first, last, &start, &length);
  if (status != FILE_OK) return status;
  RtFile& f = file_table[record];
  FileHandle& h = handle_table[record];
  // Bytes held back must reach the file before another program may look at the range.
  status = flush_record(record);
  if (status != FILE_OK) return status;
  // A range is locked once: a new range may not overlap one this open holds.
  auto end_of = [](uint64_t first, uint64_t len) { return len == 0 ? UINT64_MAX : first + len; };
  for (uint32_t i = 0; i < h.lock_count; i++) {
    const LockedRange& l = h.locks[i];
    if (start < end_of(l.first, l.length) && l.first < end_of(start, length)) return FILE_DENIED;
  }
  int s = pf_lock_range(h.fd, f.can_write, start, length);
  if (s != 0) return s == PF_NEGATIVE ? FILE_NEGATIVE : s == PF_DENIED ? FILE_DENIED : FILE_IO_ERROR;
  table_grow_doubling(h.locks, h.lock_capacity, h.lock_count, CRITICAL_FILE_BUFFERS, 4u);
  h.locks[h.lock_count++] = {start, length};
  go_direct(record);  // a program that locks shares the file
  return FILE_OK;
}

int32_t file_unlock(int32_t record, int64_t first, int64_t last) {
  if (!valid(record)) return FILE_BAD_RECORD;
  uint64_t start, length;
  int32_t status = lock_range(first, last, &start, &length);
  if (status != FILE_OK) return status;
  FileHandle& h = handle_table[record];
  status = flush_record(record);
  if (status != FILE_OK) return status;
  // Only a range locked exactly so can be unlocked.
  for (uint32_t i = 0; i < h.lock_count; i++) {
    if (h.locks[i].first != start || h.locks[i].length != length) continue;
    int s = pf_unlock_range(h.fd, start, length);
    if (s != 0) return s == PF_DENIED ? FILE_DENIED : FILE_IO_ERROR;
    h.locks[i] = h.locks[--h.lock_count];
    return FILE_OK;
  }
  return FILE_DENIED;
}

int32_t file_number_state(int32_t n) {
  if (n < 1) return -2;
  // A number beyond the map is free; only binding it grows the map (so asking about a huge
  // number costs no memory).
  return uint32_t(n) <= map_size && number_map[n - 1] >= 0 ? 1 : 0;
}

namespace {

void grow_map(int32_t n) {
  if (uint32_t(n) > map_size) {
    uint32_t size = map_size ? map_size : 16;
    while (size < uint32_t(n)) size = size > UINT32_MAX / 2 ? uint32_t(n) : size * 2;
    number_map = table_resize(number_map, size, CRITICAL_FILE_TABLES);
    for (uint32_t i = map_size; i < size; i++) number_map[i] = -1;
    map_size = size;
  }
}

}  // namespace

void bind_file_number(int32_t n, int32_t record) {
  if (n < 1) return;
  grow_map(n);
  number_map[n - 1] = record;
  if (valid(record)) file_table[record].file_number = n;
}

void unbind_file_number(int32_t n) {
  if (n < 1 || uint32_t(n) > map_size) return;
  int32_t r = number_map[n - 1];
  if (r >= 0 && uint32_t(r) < file_table_size) file_table[r].file_number = 0;
  number_map[n - 1] = -1;
}

int32_t free_file_number() {
  for (uint32_t i = 0; i < map_size; i++)
    if (number_map[i] < 0) return int32_t(i + 1);
  return int32_t(map_size + 1);
}

int32_t file_number_record(int32_t n) {
  if (n < 1 || uint32_t(n) > map_size) return -1;
  return number_map[n - 1];
}

void files_flush_writes() {
  if (held_writes == 0) return disarm_flush_clock();
  int32_t first_failure = FILE_OK;
  for (uint32_t i = 0; i < file_table_size && held_writes > 0; i++) {
    if (!file_table[i].is_open || handle_table[i].kind != BUFFER_WRITE) continue;
    int32_t status = flush_record(int32_t(i));
    if (status != FILE_OK && first_failure == FILE_OK) first_failure = status;
  }
  disarm_flush_clock();
  // Bytes that could not be written are reported at the next statement check.
  if (first_failure != FILE_OK) raise_error(status_error(first_failure));
}

void files_flush_at_exit() {
  auto parked = [] { return (threads_finished.load(std::memory_order_acquire) & 1) != 0; };
  if (std::this_thread::get_id() != program_thread && !parked()) {
    // The buffers are the program thread's: ask it to write them out at its next statement
    // check (its waits hold nothing back) and give it a second to do so.
    request_output_flush();
    for (int ms = 0; ms < 1000 && flush_armed.load(std::memory_order_acquire) != 0; ms++) {
      if (parked()) break;
      platform_sleep_ms(1);
    }
    if (!parked()) return;
  }
  files_flush_writes();
}

void files_close_all() {
  for (uint32_t n = 1; n <= map_size; n++) {
    int32_t r = number_map[n - 1];
    if (r >= 0) file_close(r);
  }
  for (uint32_t i = 0; i < file_table_size; i++)
    if (file_table[i].is_open) file_close(int32_t(i));
}

void files_reset() {
  files_close_all();
  for (uint32_t i = 0; i < file_table_size; i++) {
    std::free(handle_table[i].data);
    std::free(handle_table[i].locks);
  }
  std::free(file_table);
  std::free(handle_table);
  std::free(free_stack);
  std::free(number_map);
  file_table = nullptr;
  handle_table = nullptr;
  free_stack = nullptr;
  number_map = nullptr;
  file_table_size = free_count = free_capacity = map_size = 0;
  next_open_id = 0;
  last_read = 0;
  held_writes = 0;
  disarm_flush_clock();
}
