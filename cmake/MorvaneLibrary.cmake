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
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The headers every test program precompiles (MORVANE_PCH).
set(MORVANE_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring>
    <filesystem> <memory> <string> <vector>)

# morvane_test(<name> [DEPS ...]): one GoogleTest program from every test source of the
# calling folder; each test case becomes a CTest test. Tests run with the project root as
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
    # The test cases are listed when CTest starts rather than after every link: a link no
    # longer runs the program (under the sanitizers) and the build's cores stay on compiling.
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "MORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
