# cmake -DNM=<nm> -DOBJCOPY=<objcopy> -DIN=<clang's fuzzer runtime> -DOUT=<copy> -P FuzzerRuntime.cmake
# The fuzzer's runtime as our targets link it: a copy of clang's with the
# members of std::vector it defines for itself renamed. Our code is built
# with the vector check (_GLIBCXX_SANITIZE_VECTOR) and the runtime without
# it; the linker would take the runtime's definitions of the members both
# use (std::vector<unsigned char>'s growth among them) for ours, and those
# write into spare capacity our inline code marks as not to be touched, a
# report where nothing is wrong. Renamed, each side keeps its own.
execute_process(COMMAND ${NM} --defined-only ${IN}
                OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the symbols of ${IN}")
endif()
string(REGEX MATCHALL "[ \t][WV] _ZNK?St6vector[^\r\n]*" found "${symbols}")
# A member defined in several of the runtime's objects is listed once.
list(TRANSFORM found REPLACE "^[ \t][WV] " "")
list(REMOVE_DUPLICATES found)
set(renames "")
foreach(symbol ${found})
  string(APPEND renames "${symbol} ${symbol}_zelmor_fuzzer\n")
endforeach()
file(WRITE ${OUT}.renames "${renames}")
execute_process(COMMAND ${OBJCOPY} --redefine-syms=${OUT}.renames ${IN} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} could not copy ${IN}")
endif()
