# SPDX-License-Identifier: MIT
# cmake -DIN=FILE -DOUT=FILE.cpp -DSYMBOL=name -P embed.cmake: writes FILE's bytes as
# `extern const unsigned char name[]` and `extern const unsigned long name_size`.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "extern const unsigned char ${SYMBOL}[];\nextern const unsigned long ${SYMBOL}_size;\n"
  "const unsigned char ${SYMBOL}[] = {${bytes}};\nconst unsigned long ${SYMBOL}_size = ${size};\n")
