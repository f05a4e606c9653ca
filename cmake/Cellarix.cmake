# Common compile options for every target of the suite.
function(cellarix_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# The time limit of a test, in seconds, so that a hang fails the run with the test's name and never
# holds it: about ten times what the slowest test of its executable takes in a run of the whole suite
# (measured with three tests at once on a busy machine), and never less than a minute. The executables
# whose slowest test takes more than six seconds have their own limit here. The sanitizers' builds
# run several times slower: five times as long there.
set(CELLARIX_LIMITE_TEST 60)
set(CELLARIX_LIMITI_TEST
    velmlart_core_tests=150
    velmtool_program_tests=140
    vastro_data_tests=100
    demo_program_tests=100
    demo_data=90
    velmrexc_program_tests=70
    velmrtra_program_tests=70
    velmrbot_program_tests=70
    velmrstp_program_tests=70
    velmempt_program_tests=70
    velmstat_assegnazioni_tests=70)

function(cellarix_limite_test name out)
  set(limite ${CELLARIX_LIMITE_TEST})
  foreach(voce IN LISTS CELLARIX_LIMITI_TEST)
    if(voce MATCHES "^${name}=([0-9]+)$")
      set(limite ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(CELLARIX_SANITIZE OR CELLARIX_FUZZ)
    math(EXPR limite "${limite} * 5")
  endif()
  set(${out} ${limite} PARENT_SCOPE)
endfunction()

# cellarix_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest executable discovered by CTest; forms run on Qt's offscreen platform, on a screen of
# the smallest size the suite is used on (the programs the tests start inherit it). Each of its
# tests has the executable's time limit.
function(cellarix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  cellarix_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CELLARIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                              CELLARIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  cellarix_limite_test(${name} limite)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${limite} ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/testing/schermo-1366x768.json;LC_ALL=C.UTF-8")
endfunction()
