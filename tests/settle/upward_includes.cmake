# Includes point down. The folders below the master loop (engine/, scene/,
# rules/, settle/, reels/, fx/) include nothing of app/: what they need from
# above is raised as a request the master loop reads, and the values they
# share live in scene/. The machines and bonus games (machines/, bonus/) sit
# under the master object too: they find its nodes through
# scene/master_nodes.h and raise requests instead of calling it, so they
# include nothing of app/slot.h.
# Run as
#   cmake -DSOURCE_DIR=... -P upward_includes.cmake
set(bad "")
set(checked 0)
# check(<include pattern> <what it names> <folders...>)
function(check pattern what)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "no files in ${SOURCE_DIR}/${folder}")
    endif()
    foreach(f ${found})
      math(EXPR checked "${checked} + 1")
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${pattern}")
      foreach(line ${lines})
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        string(APPEND bad "\n  ${rel} includes ${what}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
  set(checked ${checked} PARENT_SCOPE)
endfunction()
check("app/" "app/" engine scene rules settle reels fx)
check("app/slot\\.h[\">]" "the master object" machines bonus)
if(bad)
  message(FATAL_ERROR "includes pointing up:${bad}")
endif()
message(STATUS "${checked} files checked, none including upward")
