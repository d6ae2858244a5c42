// Runtime error numbers by name: the numbers of the error table (errors.cpp holds the
// messages). Runtime operations raise these names, never bare numbers.
#pragma once

// Errors that become pending and are reported at the statement's check.
constexpr int ERR_NEXT_WITHOUT_FOR = 1;
constexpr int ERR_SYNTAX = 2;
constexpr int ERR_RETURN_WITHOUT_GOSUB = 3;
constexpr int ERR_OUT_OF_DATA = 4;
constexpr int ERR_ILLEGAL_FUNCTION_CALL = 5;
constexpr int ERR_OVERFLOW = 6;
constexpr int ERR_OUT_OF_MEMORY = 7;
constexpr int ERR_LABEL_NOT_DEFINED = 8;
constexpr int ERR_SUBSCRIPT_OUT_OF_RANGE = 9;
constexpr int ERR_DUPLICATE_DEFINITION = 10;
constexpr int ERR_ILLEGAL_IN_DIRECT_MODE = 12;
constexpr int ERR_TYPE_MISMATCH = 13;
constexpr int ERR_OUT_OF_STRING_SPACE = 14;
constexpr int ERR_STRING_FORMULA_TOO_COMPLEX = 16;
constexpr int ERR_CANNOT_CONTINUE = 17;
constexpr int ERR_FUNCTION_NOT_DEFINED = 18;
constexpr int ERR_NO_RESUME = 19;
constexpr int ERR_RESUME_WITHOUT_ERROR = 20;
constexpr int ERR_DEVICE_TIMEOUT = 24;
constexpr int ERR_DEVICE_FAULT = 25;
constexpr int ERR_FOR_WITHOUT_NEXT = 26;
constexpr int ERR_OUT_OF_PAPER = 27;
constexpr int ERR_WHILE_WITHOUT_WEND = 29;
constexpr int ERR_WEND_WITHOUT_WHILE = 30;
constexpr int ERR_DUPLICATE_LABEL = 33;
constexpr int ERR_SUBPROGRAM_NOT_DEFINED = 35;
constexpr int ERR_ARGUMENT_COUNT_MISMATCH = 37;
constexpr int ERR_ARRAY_NOT_DEFINED = 38;
constexpr int ERR_VARIABLE_REQUIRED = 40;
constexpr int ERR_FIELD_OVERFLOW = 50;
constexpr int ERR_INTERNAL = 51;
constexpr int ERR_BAD_FILE_NAME_OR_NUMBER = 52;
constexpr int ERR_FILE_NOT_FOUND = 53;
constexpr int ERR_BAD_FILE_MODE = 54;
constexpr int ERR_FILE_ALREADY_OPEN = 55;
constexpr int ERR_FIELD_STATEMENT_ACTIVE = 56;
constexpr int ERR_DEVICE_IO = 57;
constexpr int ERR_FILE_ALREADY_EXISTS = 58;
constexpr int ERR_BAD_RECORD_LENGTH = 59;
constexpr int ERR_DISK_FULL = 61;
constexpr int ERR_INPUT_PAST_END = 62;
constexpr int ERR_BAD_RECORD_NUMBER = 63;
constexpr int ERR_BAD_FILE_NAME = 64;
constexpr int ERR_TOO_MANY_FILES = 67;
constexpr int ERR_DEVICE_UNAVAILABLE = 68;
constexpr int ERR_COMM_BUFFER_OVERFLOW = 69;
constexpr int ERR_PERMISSION_DENIED = 70;
constexpr int ERR_DISK_NOT_READY = 71;
constexpr int ERR_DISK_MEDIA = 72;
constexpr int ERR_FEATURE_UNAVAILABLE = 73;
constexpr int ERR_RENAME_ACROSS_DISKS = 74;
constexpr int ERR_PATH_FILE_ACCESS = 75;
constexpr int ERR_PATH_NOT_FOUND = 76;
constexpr int ERR_INVALID_HANDLE = 258;
constexpr int ERR_FUNCTION_UNAVAILABLE = 262;

// Memory-block errors: critical in the report (OK box, no "Continue?").
constexpr int ERR_MEM_OUT_OF_RANGE = 300;
constexpr int ERR_MEM_INVALID_SIZE = 301;
constexpr int ERR_MEM_SOURCE_OUT_OF_RANGE = 302;
constexpr int ERR_MEM_DEST_OUT_OF_RANGE = 303;
constexpr int ERR_MEM_BOTH_OUT_OF_RANGE = 304;
constexpr int ERR_MEM_SOURCE_FREED = 305;
constexpr int ERR_MEM_DEST_FREED = 306;
constexpr int ERR_MEM_ALREADY_FREED = 307;
constexpr int ERR_MEM_FREED = 308;
constexpr int ERR_MEM_NOT_INITIALIZED = 309;
constexpr int ERR_MEM_SOURCE_NOT_INITIALIZED = 310;
constexpr int ERR_MEM_DEST_NOT_INITIALIZED = 311;
constexpr int ERR_MEM_BOTH_NOT_INITIALIZED = 312;
constexpr int ERR_MEM_BOTH_FREED = 313;

// Immediate critical errors: a box, then the process ends.
constexpr int ERR_DIVISION_BY_ZERO = 11;
constexpr int ERR_OUT_OF_STACK_SPACE = 256;
constexpr int ERR_CRITICAL_OUT_OF_MEMORY = 257;

// The allocation sites' own immediate critical numbers: "Out of memory" in a box titled
// "Critical Error #" with the number minus 500, then the process ends. 505 and 506 are the
// file layer's tables and buffers.
constexpr int CRITICAL_IMAGE_SLOTS = 502;        // the image slot table
constexpr int CRITICAL_IMAGE_FREE_SLOTS = 503;   // the stack of freed image slots
constexpr int CRITICAL_VARIABLE_BLOCK = 504;     // a variable block and the list of blocks
constexpr int CRITICAL_INPUT_LIST = 507;         // INPUT's list of targets and their types
constexpr int CRITICAL_FREE_DESCRIPTORS = 508;   // the free-descriptor stack, descriptor blocks
constexpr int CRITICAL_LOW_LIST = 509;           // the low-memory string list
constexpr int CRITICAL_MAIN_LIST = 510;          // the main string list
constexpr int CRITICAL_TEMP_LIST = 511;          // the temp-string list
constexpr int CRITICAL_MAIN_POOL = 512;          // the main string pool
constexpr int CRITICAL_LOW_SEGMENT = 513;        // the low-memory string segment, compacted
constexpr int CRITICAL_LOW_DESCRIPTOR = 514;     // a low descriptor for a new low string
constexpr int CRITICAL_FIXED_LOW_DESCRIPTOR = 515; // a low descriptor for a fixed string
constexpr int CRITICAL_INPUT_SNAPSHOT = 516;     // line input's copy of the page as it was
constexpr int CRITICAL_INPUT_WORK_PAGE = 517;    // line input's working copy of the page
constexpr int CRITICAL_MEMORY_SCRATCH = 518;     // the scratch area of failed memory accesses
// PAINT's visited map has no number of its own and shares the low list's.
constexpr int CRITICAL_PAINT_MAP = CRITICAL_LOW_LIST;
