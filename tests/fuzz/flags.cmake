# Compiler flags of the fuzzing build (TARNWICK_FUZZ=ON, clang only): every library is built with
# coverage for libFuzzer and with the address and undefined-behaviour sanitizers, so a fault
# anywhere under a fuzz target stops it with a report.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TARNWICK_FUZZ needs clang (configure with CC=clang CXX=clang++).")
endif()
set(TARNWICK_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${TARNWICK_FUZZ_FLAGS}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/clang_compat.hpp>")
add_link_options(-fsanitize=address,undefined)
