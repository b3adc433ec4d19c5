# One library per source folder, its files picked up by glob so adding a file needs no CMake edit.
function(lumbera_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A folder whose sources have not landed yet still gives a target others can link.
    add_library(lumbera_${name} INTERFACE)
    target_include_directories(lumbera_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(lumbera_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(lumbera_${name} STATIC ${srcs})
  target_include_directories(lumbera_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lumbera_${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per test folder; PROPERTIES are CTest properties of each of its tests.
function(lumbera_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(LUMBERA_SANITIZE)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/sanitizer/LeakSuppressions.cpp)
  endif()
  add_executable(test_${folder} ${srcs})
  target_include_directories(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} lumbera_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  lumbera_unoptimised_test_code(test_${folder})
  target_precompile_headers(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestPch.h)
  if(ARG_PROPERTIES)
    gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# Sources that instantiate Boost.Beast's WebSocket streams: their code generation dominates the whole build,
# so they get line tables only (-g1, enough for stack traces) and, in the sanitizer build, no optimisation
# (-O0 takes a third of the -O1 time there). Call it in the directory whose target compiles them.
function(lumbera_heavy_sources)
  set(opts -g1)
  if(LUMBERA_SANITIZE)
    list(APPEND opts -O0)
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${opts}")
endfunction()

# Test code itself needs no optimisation (the code under test keeps its own flags), and at -O0 it compiles in
# little more than half the -O2 time. The sanitizer build's -Og is already as quick to compile.
function(lumbera_unoptimised_test_code target)
  if(NOT LUMBERA_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
