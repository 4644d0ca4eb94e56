# Small helpers so each folder declares its targets in a few lines.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(add_subdirectories_of dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    # SANDBOX_ONLY (a list such as "engine/core;tests/core") limits a build to some folders.
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child})
    if(SANDBOX_ONLY AND NOT "${rel}" IN_LIST SANDBOX_ONLY AND NOT "${rel}" STREQUAL "tests/game")
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# sandbox_library(NAME SOURCES a.cpp ... DEPS lib ...): a static library whose
# headers are included from the repository root ("engine/core/log.h").
function(sandbox_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# sandbox_test(NAME SOURCES a.cpp ... DEPS lib ...): a GoogleTest program whose
# cases are registered with CTest one by one.
function(sandbox_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SANDBOX_CONTENT_DIR="${SANDBOX_CONTENT_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SANDBOX_CONTENT_DIR=${SANDBOX_CONTENT_DIR}")
endfunction()

# sandbox_bench(NAME SOURCES a.cpp ... DEPS lib ...): a benchmark program, built, not run by CI.
function(sandbox_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
