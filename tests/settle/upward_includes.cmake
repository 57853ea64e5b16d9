# The folders below the master loop (engine/, scene/, rules/, settle/, reels/,
# fx/) include nothing of app/: what they need from above is raised as a
# request the master loop reads, and the values they share live in scene/.
# Run as
#   cmake -DSOURCE_DIR=... -P upward_includes.cmake
set(files "")
foreach(folder engine scene rules settle reels fx)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  if(NOT found)
    message(FATAL_ERROR "no files in ${SOURCE_DIR}/${folder}")
  endif()
  list(APPEND files ${found})
endforeach()
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
  foreach(line ${lines})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    string(APPEND bad "\n  ${rel}: ${line}")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "lower folders include app/:${bad}")
endif()
list(LENGTH files n)
message(STATUS "${n} files of the lower folders, none including app/")
