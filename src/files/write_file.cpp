// WRITE #: the WRITE line printed to a file with CR LF.
#include "files/files.h"
#include "frame/errors.h"

void WRITE_FILE(int32_t file_number, std::initializer_list<WriteItem> items) {
  if (error_pending()) return;
  PRINT_FILE(file_number, write_text(items), 0, 0, 1);
}
