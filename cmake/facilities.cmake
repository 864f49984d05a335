# Every folder of src/platform is a static library named platform_<folder>; every folder of
# tests/ holding .cpp files is one test program. Sources are globbed so that adding a file
# needs no edit here.

function(cube_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    set(scope PUBLIC)
    add_library(${name} STATIC ${sources})
  else()
    set(scope INTERFACE)  # a header-only facility
    add_library(${name} INTERFACE)
  endif()
  target_include_directories(${name} ${scope} "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${name} ${scope}
    CUBE_DATA_DIR="${CUBE_DATA_DIR}" CUBE_ASSETS_DIR="${CUBE_ASSETS_DIR}")
  target_link_libraries(${name} ${scope} ${ARGN})
endfunction()

function(cube_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
