# gw_library(NAME folder DEPS ...): a static library of every .cpp in src/<folder> (not in
# platform-specific subfolders), so adding a source file needs no CMake edit.
function(gw_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${GW_WARNINGS})
    if(ARG_DEPS)
      target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# gw_test(NAME folder [TIMEOUT seconds] DEPS ...): one GoogleTest program of every .cpp in tests/<folder>;
# each test may take 120 seconds unless TIMEOUT says otherwise.
function(gw_test name folder)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${GW_TEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    GW_SIM_PATH="$<TARGET_FILE:gearwick-sim>"
    GW_CLI_PATH="$<TARGET_FILE:gearwick-cli>"
    GW_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  add_dependencies(${name} gearwick-sim gearwick-cli)
  gw_discover_tests(${name} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Tests that grab keys of the one X display the suite runs on (the hotkeys, and the desktop programs
# that the tests start, which take the hotkeys too) would see one another's grabs as "held by another
# program": they take turns, while every other test runs in parallel.
set(GW_X_KEYBOARD_TESTS
  "X11Test.*:HotkeysOnSimulator.*:HotkeysInTheWindow.*:DemoProgram.*:TermIntHup/DemoEndedBySignal.*:SecondStart.*")

# gw_discover_tests(TARGET TIMEOUT seconds [ENVIRONMENT value]): the target's tests for CTest.
function(gw_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT;ENVIRONMENT" "" ${ARGN})
  set(environment)
  if(ARG_ENVIRONMENT)
    set(environment ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${GW_X_KEYBOARD_TESTS}"
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${environment})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${GW_X_KEYBOARD_TESTS}"
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} RESOURCE_LOCK x11-keyboard ${environment})
endfunction()
