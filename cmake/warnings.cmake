# SPDX-License-Identifier: MIT
# Warnings for every target of ours; third-party headers come in as system headers.
add_library(fernwick_warnings INTERFACE)
target_compile_options(fernwick_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(FERNWICK_WERROR)
  target_compile_options(fernwick_warnings INTERFACE -Werror)
endif()

# fernwick_library(name SOURCES...): a platform or program folder as one static library whose public
# headers live in the folder itself; includes are written as "folder/header.h" from the project root.
function(fernwick_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fernwick_warnings)
endfunction()

# fernwick_test(name SOURCES... LIBS libs...): one GoogleTest executable registered with ctest.
function(fernwick_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main fernwick_warnings)
  target_compile_definitions(${name} PRIVATE
    FERNWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# fernwick_bench(name SOURCES... LIBS libs...): one Google Benchmark program (not run by ctest).
function(fernwick_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main fernwick_warnings)
  target_compile_definitions(${name} PRIVATE FERNWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
