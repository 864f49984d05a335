# The flag sprites, made at build time from Debian's iso-flags-png-320x240 (scripts/install-deps)
# by tools/flag_sprites into <build>/assets/sprites/flags: 000.png ... 182.png in the order of
# data/countries.txt, and 183.png, the default flag. The game reads them there when run from the
# build tree, and `cmake --install` puts them beside the other assets.
set(CUBE_FLAG_PACKAGE_DIR /usr/share/iso-flags-png-320x240 CACHE PATH
    "Where the iso-flags-png-320x240 package keeps its flags")
if(NOT EXISTS ${CUBE_FLAG_PACKAGE_DIR}/de.png)
  message(FATAL_ERROR "No flags in ${CUBE_FLAG_PACKAGE_DIR}: run scripts/install-deps")
endif()

add_executable(make_flag_sprites ${CMAKE_SOURCE_DIR}/tools/flag_sprites/make_flag_sprites.cpp)
target_link_libraries(make_flag_sprites PRIVATE stb_headers)

set(flag_dir ${CUBE_BUILT_ASSETS_DIR}/sprites/flags)
set(flag_files "")
foreach(i RANGE 183)
  string(LENGTH "${i}" digits)
  math(EXPR pad "3 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND flag_files ${flag_dir}/${zeros}${i}.png)
endforeach()
add_custom_command(
  OUTPUT ${flag_files}
  COMMAND make_flag_sprites ${CMAKE_SOURCE_DIR}/data/countries.txt ${CUBE_FLAG_PACKAGE_DIR}
          ${flag_dir} 96 72
  DEPENDS make_flag_sprites ${CMAKE_SOURCE_DIR}/data/countries.txt
  COMMENT "Making the flag sprites"
  VERBATIM)
add_custom_target(flag_sprites ALL DEPENDS ${flag_files})
# everything that shows or tests a flag runs after them
add_dependencies(cube_game flag_sprites)
