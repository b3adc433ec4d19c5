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

# One test executable per test folder.
function(lumbera_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_include_directories(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} lumbera_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT
    "LUMBERA_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUMBERA_EXE=$<TARGET_FILE:lumbera>")
endfunction()
