# Every source and header of src/ is named in a layer's list
# (src/CMakeLists.txt), as the configured build wrote them to LISTED: a file
# left out of the lists would be built by no layer, or included past the
# layers' include roots. Run as
#   cmake -DSOURCE_DIR=... -DLISTED=.../files.txt -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
file(STRINGS ${LISTED} listed)
set(missing "")
foreach(file IN LISTS files)
  if(NOT file IN_LIST listed)
    list(APPEND missing ${file})
  endif()
endforeach()
set(gone "")
foreach(file IN LISTS listed)
  if(NOT file IN_LIST files)
    list(APPEND gone ${file})
  endif()
endforeach()
if(missing OR gone)
  list(JOIN missing "\n  " m)
  list(JOIN gone "\n  " g)
  message(FATAL_ERROR "in no layer's list (src/CMakeLists.txt):\n  ${m}\nlisted but not in src/:\n  ${g}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, each in a layer")
