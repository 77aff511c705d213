# Writes OUTPUT, a C++ source defining the string_view NAME (in namespace
# page::interactive) that holds the bytes of INPUT. Run as
# cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed_text.cmake
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end marker")
endif()
file(WRITE "${OUTPUT}.new" "#include \"page/interactive/grid_resources.h\"\n\nnamespace page::interactive {\n\n"
  "const std::string_view ${NAME} = R\"embedded(${text})embedded\";\n\n}  // namespace page::interactive\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
