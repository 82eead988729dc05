# The ladder of layers, held by the build: each layer of src/ is a static
# library with its sources listed, linked only to the layers below it.
#
#   takeoff_layer(NAME FOLDER folder [WHEN variable]
#                 SOURCES a.cpp ... HEADERS a.h ... LINKS lower ...)
#
# A layer WHEN a variable that is false (its library was not found) is not
# built; its files are still known to the build.
#
# - Includes: the layer's include root (build/layers/NAME) holds links to its
#   own headers alone, at their paths under src/; a layer sees the roots of
#   the layers it links, so an include of a layer above it is not found.
#   Every quoted include in src/ names its file from src/ ("bars/cards.h"):
#   a bare name or one with "../" would be found beside the including file,
#   past the roots, and fails the build (cmake/check_includes.cmake).
# - Calls: each layer is also linked whole into a small executable against
#   the layers below it alone, so a call to a layer above it is an undefined
#   reference there.

set(TAKEOFF_LAYER_ROOTS ${PROJECT_BINARY_DIR}/layers)
set(TAKEOFF_SRC ${PROJECT_SOURCE_DIR}/src)
if(EMSCRIPTEN)
  set(link_checks OFF)
else()
  set(link_checks ON)
endif()
option(TAKEOFF_LAYER_LINK_CHECKS "Link each layer alone against the layers below it" ${link_checks})

# Fails the build when a quoted include in FILES (paths under src/) is not
# written from src/.
function(takeoff_check_includes target)
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${TAKEOFF_SRC}/)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSRC=${TAKEOFF_SRC} -DSTAMP=${stamp} "-DFILES=${files}"
      -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

function(takeoff_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;WHEN" "SOURCES;HEADERS;LINKS")
  set(files ${arg_HEADERS} ${arg_SOURCES})
  list(TRANSFORM files PREPEND ${arg_FOLDER}/)
  set_property(GLOBAL APPEND PROPERTY TAKEOFF_LAYER_FILES ${files})
  set(root ${TAKEOFF_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  if(DEFINED arg_WHEN AND NOT ${arg_WHEN})
    return()
  endif()
  file(MAKE_DIRECTORY ${root}/${arg_FOLDER})
  foreach(header IN LISTS arg_HEADERS)
    file(CREATE_LINK ${TAKEOFF_SRC}/${arg_FOLDER}/${header} ${root}/${arg_FOLDER}/${header} SYMBOLIC)
  endforeach()
  set(paths ${files})
  list(TRANSFORM paths PREPEND ${TAKEOFF_SRC}/)
  if(NOT arg_SOURCES)
    # Headers alone: nothing to compile or link, but the same root.
    add_library(${name} INTERFACE ${paths})
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${arg_LINKS})
    add_custom_target(${name}_includes ALL)
    takeoff_check_includes(${name}_includes ${files})
    set_property(GLOBAL APPEND PROPERTY TAKEOFF_LAYERS ${name})
    return()
  endif()
  add_library(${name} STATIC ${paths})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE takeoff_build_flags)
  takeoff_check_includes(${name} ${files})
  set_property(GLOBAL APPEND PROPERTY TAKEOFF_LAYERS ${name})
  if(TAKEOFF_LAYER_LINK_CHECKS)
    takeoff_link_alone(${name})
  endif()
endfunction()

# Links LIBRARY whole, with nothing but what it links, into an executable
# that is built with everything else: every symbol the library's objects
# call must be defined there.
function(takeoff_link_alone library)
  add_executable(${library}_alone ${PROJECT_SOURCE_DIR}/cmake/link_alone.cpp)
  target_link_libraries(${library}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>"
    takeoff_build_flags)
endfunction()
