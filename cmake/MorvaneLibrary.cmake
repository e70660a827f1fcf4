# morvane_library(<name> [DEPS ...]): one static library from every source file of the
# calling folder (sub-folders included), with the project root on the include path.
function(morvane_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(NOT sources)
        # A folder whose code has not arrived yet still gives a library to link against.
        set(sources ${PROJECT_BINARY_DIR}/empty_${name}.cpp)
        file(WRITE ${sources} "// no sources yet\n")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${MORVANE_WARNINGS})
    if(MORVANE_SANITIZE)
        # The checked build optimises lightly: it compiles in about two thirds of the time of
        # -O2, and the sanitizers' own checks are most of what the tests then spend.
        target_compile_options(${name} PRIVATE -O1)
    endif()
    if(MORVANE_PCH AND MORVANE_LIBRARY_PCH)
        target_precompile_headers(${name} PRIVATE ${MORVANE_LIBRARY_PCH_HEADERS})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The standard headers most of our sources start with, precompiled per library in the checked
# build (MORVANE_LIBRARY_PCH).
set(MORVANE_LIBRARY_PCH_HEADERS <algorithm> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
    <mutex> <string> <vector>)

# The headers every test program precompiles (MORVANE_PCH).
set(MORVANE_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring>
    <filesystem> <memory> <string> <vector>)

# morvane_test(<name> [DEPS ...]): one GoogleTest program from every test source of the
# calling folder; each test suite becomes a CTest test. Tests run with the project root as
# their working folder so they find ../shared/fixtures as CI has it.
function(morvane_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${MORVANE_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} morvane_testsupport GTest::gmock GTest::gtest_main)
    if(MORVANE_SANITIZE)
        # The tests' own code (assertion macros, fixtures) is checked by the sanitizers just the
        # same unoptimised and compiles in less than half the time of -O2, with no slower a
        # run: the work is in the libraries under test, which keep the build type's optimisation.
        target_compile_options(${name} PRIVATE -O0)
    endif()
    if(MORVANE_PCH)
        # Every test source parses the test framework first; parse it once per program.
        target_precompile_headers(${name} PRIVATE ${MORVANE_TEST_PCH_HEADERS})
    endif()
    # The suites are listed when CTest starts rather than after every link: a link no longer
    # runs the program (under the sanitizers) and the build's cores stay on compiling. Each
    # suite is one CTest test (cmake/TestSuites.cmake).
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(MORVANE_TEST_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(MORVANE_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(MORVANE_TEST_WORKDIR [==[${PROJECT_SOURCE_DIR}]==])
set(MORVANE_TEST_ENV [==[MORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
