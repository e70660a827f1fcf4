# Run by CTest before the tests start (see morvane_test): lists the test suites of one
# GoogleTest program and adds one CTest test per suite. A suite's cases share one process:
# under the sanitizers a process start costs a quarter of a second of processor time, more
# than most test cases take.
#
# Set by the caller: MORVANE_TEST_PROGRAM, MORVANE_TEST_LIST (the generated file),
# MORVANE_TEST_WORKDIR, MORVANE_TEST_ENV (one NAME=value).

if(NOT EXISTS "${MORVANE_TEST_PROGRAM}")
    add_test("${MORVANE_TEST_PROGRAM}_NOT_BUILT" "${MORVANE_TEST_PROGRAM}")
    return()
endif()

if(NOT EXISTS "${MORVANE_TEST_LIST}" OR "${MORVANE_TEST_PROGRAM}" IS_NEWER_THAN "${MORVANE_TEST_LIST}")
    string(REGEX MATCH "^[^=]+" env_name "${MORVANE_TEST_ENV}")
    string(REGEX REPLACE "^[^=]+=" "" env_value "${MORVANE_TEST_ENV}")
    set(ENV{${env_name}} "${env_value}")
    execute_process(
        COMMAND "${MORVANE_TEST_PROGRAM}" --gtest_list_tests
        WORKING_DIRECTORY "${MORVANE_TEST_WORKDIR}"
        TIMEOUT 120
        RESULT_VARIABLE status
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        # A program that cannot even list its tests shows up as one failing test; the next
        # run tries again.
        add_test([==[${MORVANE_TEST_PROGRAM}_CANNOT_LIST]==] "${MORVANE_TEST_PROGRAM}" --gtest_list_tests)
        return()
    endif()
    set(content "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # Suite lines start in the first column and end with a dot (before any comment).
        if(line MATCHES "^([^ #][^ ]*)\\.")
            set(suite "${CMAKE_MATCH_1}")
            if(suite MATCHES "^DISABLED_")
                continue()
            endif()
            string(APPEND content
                "add_test([==[${suite}]==] \"${MORVANE_TEST_PROGRAM}\" [==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY \"${MORVANE_TEST_WORKDIR}\""
                " ENVIRONMENT [==[${MORVANE_TEST_ENV}]==])\n")
        endif()
    endforeach()
    file(WRITE "${MORVANE_TEST_LIST}" "${content}")
endif()
include("${MORVANE_TEST_LIST}")
