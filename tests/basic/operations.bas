' The runtime's operations without a classic statement: memory blocks, 32-bit colour values
' and images, text at a point; errors reported through a handler, and a freed block's
' critical error at the end.
ON ERROR GOTO report
b& = BLOCK_NEW(16)
PRINT "block"; BLOCK_VALID(b&); BLOCK_SIZE(b&)
BLOCK_FILL b&, 0, 16, 255
BLOCK_LONG b&, 4, -2
BLOCK_INTEGER b&, 8, 40000
BLOCK_DOUBLE b&, 8, 1.5
PRINT BLOCK_BYTE(b&, 0); BLOCK_BYTE(b&, 4); BLOCK_LONG(b&, 4); BLOCK_DOUBLE(b&, 8)
c& = BLOCK_NEW(4)
BLOCK_COPY b&, 3, 4, c&, 0
PRINT HEX$(BLOCK_LONG(c&, 0))
BLOCK_FREE b&
PRINT "freed"; BLOCK_VALID(b&)
' A 32-bit image: drawn on, read through a block.
h& = IMAGE_NEW(8, 4, 32)
PRINT "image"; SGN(h&); IMAGE_WIDTH(h&); IMAGE_HEIGHT(h&); PIXEL_BYTES(h&)
WRITE_IMAGE h&
w& = WRITE_IMAGE
TEXT_AT 0, 0, "A"
PSET (1, 2), COLOUR_RGB(10, 20, 30)
a& = COLOUR_RGBA(1, 2, 3, 4)
WRITE_IMAGE 0
PRINT "it was written to"; w& = h&
p& = BLOCK_OF_IMAGE(h&)
v& = BLOCK_LONG(p&, (2 * 8 + 1) * 4)
PRINT HEX$(v&); COLOUR_RED(v&, h&); COLOUR_GREEN(v&, h&); COLOUR_BLUE(v&, h&); COLOUR_ALPHA(v&, h&)
READ_IMAGE h&
PRINT HEX$(a&); POINT(1, 2); READ_IMAGE = h&
READ_IMAGE 0
IMAGE_FREE h&
PRINT "image gone"; BLOCK_VALID(p&)
' The text page: colour values are its attributes.
PRINT COLOUR_RGB(255, 255, 255); COLOUR_RGB(0, 0, 170, 0); COLOUR_RED(4)
PRINT "mouse"; MOUSE_NEXT; MOUSE_WHEEL
TEXT_AT 0, 0, "B"
PRINT BLOCK_LONG(b&, 0)
END
report:
PRINT "error"; ERR; "in line"; ERL
RESUME NEXT
