# Fails when a quoted include in FILES is not written from src/ (SRC): one
# without a folder, or with "." or ".." in it, is found beside the including
# file, past the layers' include roots. Touches STAMP when all are.
#   cmake -DSRC=... -DSTAMP=... -DFILES=a;b -P cmake/check_includes.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
set(bad "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
    string(REGEX MATCH "^[^/]*" top "${path}")
    if(path MATCHES "(^|/)\\.\\.?(/|$)" OR NOT path MATCHES "/" OR NOT top IN_LIST tops)
      file(RELATIVE_PATH shown ${SRC} ${file})
      list(APPEND bad "${shown}: \"${path}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes not written from src/ (name the file as \"layer/file.h\"):\n  ${text}")
endif()
file(TOUCH ${STAMP})
