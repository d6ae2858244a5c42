// FIELD bindings: assignment and LSET/RSET into the record buffer, GET/PUT of whole
// records, stale bindings after CLOSE, and the FIELD errors.
#include "file_fixture.h"
#include "frame/error_codes.h"

using Field = FileTest;

TEST_F(Field, RecordsThroughBoundStrings) {
  open("book", 1, 1, 12);
  RtString* name = var();
  RtString* phone = var();
  FIELD(1, {{8, name}, {4, phone}});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(str(name), std::string(8, '\0'));  // bound strings show the (zero) buffer
  string_assign(name, lit("Al"));              // shorter: padded with spaces
  string_lset(phone, lit("555123"));           // longer: cut to the width
  PUT_RECORD(1, 2, 1);
  string_assign(name, lit("Bartholomew"));
  string_rset(phone, lit("9"));
  PUT_RECORD(1, 1, 1);
  ASSERT_EQ(error(), 0);
  GET_RECORD(1, 2, 1);
  EXPECT_EQ(str(name), "Al      ");
  EXPECT_EQ(str(phone), "5551");
  GET_RECORD(1, 0, 0);  // the next record: 3 is past the end, a short read is no error
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(str(name), std::string(8, '\0'));
  CLOSE(1, 1);
  EXPECT_EQ(read_file("book"), "Bartholo   9Al      5551");
  // After CLOSE the bindings are gone: assignment is ordinary again, and the number can be
  // reused by another file without the old strings reaching its buffer.
  EXPECT_EQ(name->field_binding, nullptr);
  open("other", 1, 1, 4);
  string_assign(name, lit("free again"));
  PUT_RECORD(1, 1, 1);
  CLOSE(1, 1);
  EXPECT_EQ(read_file("other"), std::string(4, '\0'));
  EXPECT_EQ(str(name), "free again");
}

TEST_F(Field, OverlappingFieldsFollowEachOther) {
  open("o", 1, 1, 6);
  RtString* whole = var();
  RtString* first = var();
  RtString* rest = var();
  FIELD(1, {{6, whole}});
  FIELD(1, {{2, first}, {4, rest}});  // a second FIELD starts again at offset 0
  string_assign(whole, lit("abcdef"));
  EXPECT_EQ(str(first), "ab");
  EXPECT_EQ(str(rest), "cdef");
  string_lset(first, lit("XY"));
  EXPECT_EQ(str(whole), "XYcdef");
  string_free(rest);  // a freed string leaves the list
  string_assign(whole, lit("123456"));
  EXPECT_EQ(str(first), "12");
  EXPECT_EQ(error(), 0);
}

TEST_F(Field, Errors) {
  open("r", 1, 1, 10);
  open("s", 4, 2);
  RtString* a = var();
  RtString* b = var();
  RtString* c = var();
  FIELD(1, {{6, a}, {5, b}, {1, c}});  // b would end beyond the record: 50, c not bound
  EXPECT_EQ(error(), ERR_FIELD_OVERFLOW);
  EXPECT_NE(a->field_binding, nullptr);
  EXPECT_EQ(b->field_binding, nullptr);
  EXPECT_EQ(c->field_binding, nullptr);
  FIELD(1, {{-1, a}});
  EXPECT_EQ(error(), ERR_ILLEGAL_FUNCTION_CALL);
  FIELD(2, {{1, a}});
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
  FIELD(3, {{1, a}});
  EXPECT_EQ(error(), ERR_BAD_FILE_NAME_OR_NUMBER);
  GET_RECORD(2, 0, 0);
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
  GET_RECORD(1, 0, 1);
  EXPECT_EQ(error(), ERR_BAD_RECORD_NUMBER);
}
