# Test and benchmark helpers shared by every area.
find_package(GTest REQUIRED)
include(GoogleTest)

# Each test program links the whole program; with its debug information a build
# tree of some 240 of them needs several gigabytes, which a small CI disk lacks.
# The libraries and the program keep theirs; turn this on to debug a test.
option(QOR_TEST_DEBUG_INFO "Keep debug information in the test programs" OFF)


# qor_add_area_tests(AREA <name> LIBS <targets...> [LONG <stems...>])
# Every <name>_test.cpp in the calling folder becomes its own test program, so one
# broken file never stops the others from building, and CTest runs them in parallel.
# The programs named under LONG sample every way in and timing at full length outside
# CI: their tests get 900 s, where a loaded machine may need more than the usual 300.
function(qor_add_area_tests)
  cmake_parse_arguments(ARG "" "AREA" "LIBS;EXTRA_SOURCES;LONG" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${ARG_AREA}_${stem})
    add_executable(${target} ${src} ${ARG_EXTRA_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} qor_testsupport GTest::gtest GTest::gmock)
    if(NOT QOR_TEST_DEBUG_INFO)
      target_link_options(${target} PRIVATE LINKER:--strip-debug)
    endif()
    # Most tests declare no Qt objects; running moc over them only costs build time.
    file(READ ${src} test_text)
    if(NOT test_text MATCHES "Q_OBJECT")
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
    # The rest of the test environment (time zone, locale, folders) is set by the
    # shared test main, so a test program behaves the same under ctest and alone.
    set(timeout 300)
    if(stem IN_LIST ARG_LONG)
      set(timeout 900)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout})
  endforeach()
endfunction()

# qor_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks are built with the rest but never run by the test suite.
function(qor_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
