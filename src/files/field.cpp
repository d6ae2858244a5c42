// FIELD: string variables bound to parts of a RANDOM file's record buffer, and GET/PUT of
// the whole record without a variable.
//
// A bound string mirrors its part of the buffer: GET and FIELD give it those bytes, and
// every change of the string (assignment, LSET, RSET, MID$) is copied back into the buffer,
// padded with spaces or cut to the width. A binding names its file by number and by the
// record's open_id, so a binding that outlived its file is recognised and dropped.
#include <cstdlib>
#include <cstring>

#include "files/file_internal.h"
#include "frame/errors.h"
#include "platform/platform_process.h"
#include "strings/strings.h"

namespace {

struct FieldBinding {
  int32_t file_number;
  uint64_t open_id;
  uint64_t width;
  uint64_t offset;
};

bool refreshing = false;  // bound strings are being given buffer bytes (not copied back)

// The record a binding belongs to, or null when it is stale.
RtFile* binding_record(const FieldBinding* b) {
  int32_t r = file_number_record(b->file_number);
  RtFile* f = file_record(r);
  if (!f || f->open_id != b->open_id) return nullptr;
  if (f->file_mode != OPEN_RANDOM) platform_exit(7701);  // a bound record that is not RANDOM
  return f;
}

void remove_from_list(RtFile& f, RtString* s) {
  for (uint32_t i = 0; i < f.field_count; i++) {
    if (f.field_list[i] != s) continue;
    f.field_list[i] = f.field_list[--f.field_count];
    return;
  }
  platform_exit(7702);  // a bound string missing from its list
}

void unbind(RtString* s) {
  auto* b = static_cast<FieldBinding*>(s->field_binding);
  if (!b) return;
  if (RtFile* f = binding_record(b)) remove_from_list(*f, s);
  std::free(b);
  s->field_binding = nullptr;
}

void refresh(RtFile& f) {
  refreshing = true;
  for (uint32_t i = 0; i < f.field_count; i++) {
    RtString* s = f.field_list[i];
    auto* b = static_cast<FieldBinding*>(s->field_binding);
    if (!b) platform_exit(7703);  // a listed string without its binding
    const uint8_t* bytes = f.record_buffer + b->offset;
    if (uint64_t(s->len) == b->width && !s->is_readonly) {
      std::memmove(s->text, bytes, size_t(b->width));
    } else {
      string_assign(s, string_from_bytes(bytes, int32_t(b->width)));
    }
  }
  refreshing = false;
}

// The string changed: its bytes go into the buffer, and the other bound strings follow.
void update(RtString* s) {
  if (refreshing) return;
  auto* b = static_cast<FieldBinding*>(s->field_binding);
  RtFile* f = binding_record(b);
  if (!f) {  // stale: the file was closed or its number reused
    std::free(b);
    s->field_binding = nullptr;
    return;
  }
  uint8_t* to = f->record_buffer + b->offset;
  uint64_t n = uint64_t(s->len) < b->width ? uint64_t(s->len) : b->width;
  std::memmove(to, s->text, size_t(n));
  std::memset(to + n, ' ', size_t(b->width - n));
  refresh(*f);
}

void record_transfer(bool put, int32_t n, int64_t record, int32_t given) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (f.file_mode != OPEN_RANDOM) return raise_error(ERR_BAD_FILE_MODE);
  if (put ? !f.can_write : !f.can_read) return raise_error(ERR_PATH_FILE_ACCESS);
  int64_t offset = -1;
  if (given) {
    if (record < 1 || uint64_t(record - 1) > uint64_t(INT64_MAX) / f.record_length)
      return raise_error(ERR_BAD_RECORD_NUMBER);
    offset = int64_t(uint64_t(record - 1) * f.record_length);
  }
  int32_t status = put ? file_write(r, offset, f.record_buffer, int64_t(f.record_length))
                       : file_read(r, offset, f.record_buffer, int64_t(f.record_length));
  if (!put && status == FILE_END) status = FILE_OK;  // a short record is no error
  if (status != FILE_OK) return raise_error(status_error(status));
  if (!put) refresh(f);
}

}  // namespace

void field_install_hooks() {
  string_field_unbind = unbind;
  string_field_update = update;
}

void field_drop_all(RtFile& f) {
  for (uint32_t i = 0; i < f.field_count; i++) {
    RtString* s = f.field_list[i];
    std::free(s->field_binding);
    s->field_binding = nullptr;
  }
  f.field_count = 0;
}

void FIELD(int32_t n, std::initializer_list<FieldItem> items) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  RtFile& f = file_table[r];
  if (f.file_mode != OPEN_RANDOM) return raise_error(ERR_BAD_FILE_MODE);
  uint64_t offset = 0;
  for (const FieldItem& item : items) {
    if (item.width < 0) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    if (uint64_t(item.width) > f.record_length - offset || item.width > INT32_MAX)
      return raise_error(ERR_FIELD_OVERFLOW);
    RtString* s = item.variable;
    unbind(s);
    FieldBinding* b = table_resize<FieldBinding>(nullptr, 1, CRITICAL_FILE_BUFFERS);
    *b = {n, f.open_id, uint64_t(item.width), offset};
    table_grow_doubling(f.field_list, f.field_capacity, f.field_count, CRITICAL_FILE_BUFFERS, 8u);
    f.field_list[f.field_count++] = s;
    s->field_binding = b;
    refresh(f);
    offset += uint64_t(item.width);
  }
}

void GET_RECORD(int32_t n, int64_t record, int32_t given) { record_transfer(false, n, record, given); }
void PUT_RECORD(int32_t n, int64_t record, int32_t given) { record_transfer(true, n, record, given); }
