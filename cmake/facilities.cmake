# Every folder of src/platform is a static library named platform_<folder>; every folder of
# tests/ holding .cpp files is one test program. Sources are globbed so that adding a file
# needs no edit here.

# cube_library(<name> <dir> [PUBLIC <deps>...] [PRIVATE <deps>...])
#
# PUBLIC lists what the facility's public headers need (other facilities, glm, nlohmann_json).
# PRIVATE lists what only its sources use: the third-party libraries the facility wraps (SDL,
# GL, Bullet, SQLite...) go there, so their include paths stop at the engine layer and the game
# cannot reach them. Headers only the facility's own sources include live in its internal/
# folder.
function(cube_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cube_library(${name}): say PUBLIC or PRIVATE before ${arg_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    set(scope PUBLIC)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  else()
    if(arg_PRIVATE)
      message(FATAL_ERROR "cube_library(${name}): a header-only facility has nothing private")
    endif()
    set(scope INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
  endif()
  target_include_directories(${name} ${scope} "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${name} ${scope}
    CUBE_DATA_DIR="${CUBE_DATA_DIR}" CUBE_ASSETS_DIR="${CUBE_ASSETS_DIR}")
endfunction()

function(cube_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_options(${name} PRIVATE ${CUBE_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
