# velmora_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [LABELS label ...] [ENVIRONMENT VAR=value ...])
# Builds one GoogleTest program and registers each of its tests with CTest.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  # Cross builds have no packaged GoogleTest; build it from the sources Debian ships.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # GoogleTest 1.11 and later name their own aliases
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
endif()
include(GoogleTest)

function(velmora_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main velmora::warnings)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_LIST ${ARG_NAME}_TESTS)
  # gtest_discover_tests splits every list it is given into separate words, so several labels or
  # variables would be read as property names. A script run after the discovery sets them whole
  # on each test found.
  if(ARG_LABELS OR ARG_ENVIRONMENT)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_properties.cmake")
    set(content "")
    if(ARG_LABELS)
      string(APPEND content "set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES LABELS [==[${ARG_LABELS}]==])\n")
    endif()
    if(ARG_ENVIRONMENT)
      string(APPEND content "set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n")
    endif()
    file(WRITE "${script}" "if(${ARG_NAME}_TESTS)\n${content}endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# velmora_add_command_test(NAME name SOURCES a.cpp ... [LIBS lib ...])
# A test that runs velmora-rename as a program of its own, named by VELMORA_RENAME, with the tests'
# own helpers on its include path, under TZ=Europe/Berlin and LC_ALL=C.
function(velmora_add_command_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  velmora_add_test(NAME ${ARG_NAME} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS}
    ENVIRONMENT TZ=Europe/Berlin LC_ALL=C)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE VELMORA_RENAME="$<TARGET_FILE:velmora-rename>")
  add_dependencies(${ARG_NAME} velmora-rename)
endfunction()
