# Shared build rules: warnings, sanitizers, and one library / test target per folder.

set(DSP_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(DSP_WERROR)
  list(APPEND DSP_WARNINGS -Werror)
endif()

if(DSP_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(DSP_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DSP_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DSP_SANITIZE must be empty, 'address' or 'thread'")
endif()

# dsp_library(<name> [DEPS targets...]) builds every .cpp of the calling folder into
# the static library dsp_<name>. Includes are written from the project root:
#   #include "model/ParamImage.h"
function(dsp_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    # A folder whose first files have not arrived yet.
    add_library(dsp_${name} INTERFACE)
    target_include_directories(dsp_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(dsp_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A folder's main.cpp is its program's, not the library's.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(dsp_${name} STATIC ${srcs})
  target_include_directories(dsp_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(dsp_${name} PRIVATE ${DSP_WARNINGS})
  target_link_libraries(dsp_${name} PUBLIC ${ARG_DEPS})
  set_target_properties(dsp_${name} PROPERTIES AUTOMOC ON)
  # A header added to the folder must reach moc in an existing build folder too: the
  # Ninja rule of automoc only watches the headers it has already seen, so when the
  # folder's header list changes its time stamp is dropped and moc runs again.
  set(headers ${srcs})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  string(JOIN "\n" headerList ${headers})
  set(listFile ${CMAKE_CURRENT_BINARY_DIR}/dsp_${name}_headers.txt)
  set(oldList "")
  if(EXISTS ${listFile})
    file(READ ${listFile} oldList)
  endif()
  if(NOT oldList STREQUAL headerList)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/dsp_${name}_autogen/timestamp)
    file(WRITE ${listFile} "${headerList}")
  endif()
endfunction()

# dsp_test(<name> [GUI] [SOURCES files...] [DEPS targets...]) builds every .cpp of the
# calling test folder (or only the SOURCES given) into one GoogleTest program and
# registers its cases with CTest. GUI tests run on the offscreen platform.
function(dsp_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${DSP_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  list(FILTER cpps INCLUDE REGEX "/main\\.cpp$")
  if(NOT cpps)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # One variable only: gtest_discover_tests splits a list value into separate
  # arguments. Picture output of the render tests goes to ./test-output in the
  # test's working folder unless DSP_TEST_OUTPUT says otherwise.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()
