# cmake -DIN=FILE -DOUT=FILE.cpp -DNAME=ident -P embed_text.cmake
# Writes a C++ source holding the bytes of IN as sim::NAME (NUL-terminated) and sim::NAMESize;
# an empty text when IN does not exist. OUT is only touched when its content changes.
if(EXISTS "${IN}")
  file(READ "${IN}" hex HEX)
else()
  set(hex "")
endif()
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
set(text "#include <cstddef>\nnamespace sim {\nextern const unsigned char ${NAME}[] = {${bytes}0};\nextern const size_t ${NAME}Size = sizeof(${NAME}) - 1;\n}  // namespace sim\n")
file(WRITE "${OUT}.tmp" "${text}")
configure_file("${OUT}.tmp" "${OUT}" COPYONLY)
