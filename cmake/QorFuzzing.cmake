# QOR_FUZZ=ON builds the fuzz targets of tests/fuzz (scripts/fuzz.sh does it in its own build
# folder). Every library is then compiled for libFuzzer's coverage and with AddressSanitizer
# and UndefinedBehaviorSanitizer, so a fault inside a reader stops the run where it happens.
option(QOR_FUZZ "Build the libFuzzer targets with ASan and UBSan (clang only)" OFF)
if(QOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QOR_FUZZ needs clang: configure with CC=clang CXX=clang++ (scripts/fuzz.sh does)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
