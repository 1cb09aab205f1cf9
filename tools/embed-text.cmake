# Writes the bytes of INPUT into OUTPUT as the body of a C++ array initializer, ending with a zero
# byte, so a source file can `#include` it between braces. Run with
#   cmake -DINPUT=<file> -DOUTPUT=<file> -P tools/embed-text.cmake
# Bytes rather than a raw string literal: no text in the input can end the literal early.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.part" "${bytes}0x00\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
