# Includes point down. The folders below the master loop (engine/, scene/,
# rules/, settle/, reels/, fx/) include nothing of app/: what they need from
# above is raised as a request the master loop reads, and the values they
# share live in scene/. The machines and bonus games (machines/, bonus/) sit
# under the master object too: they find its nodes through
# scene/master_nodes.h and raise requests instead of calling it, so the only
# thing of app/ they include is the game world (app/game_world.h), whose
# members the machines' row table points at.
# Run as
#   cmake -DSOURCE_DIR=... -P upward_includes.cmake
set(bad "")
set(checked 0)
set(include_app "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
# check(<allowed include, or NONE> <folders...>)
function(check allowed)
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "no files in ${SOURCE_DIR}/${folder}")
    endif()
    foreach(f ${found})
      math(EXPR checked "${checked} + 1")
      file(STRINGS ${f} lines REGEX "${include_app}")
      foreach(line ${lines})
        if(NOT allowed STREQUAL "NONE" AND line MATCHES "[\"<]${allowed}[\">]")
          continue()
        endif()
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        string(APPEND bad "\n  ${rel}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
  set(checked ${checked} PARENT_SCOPE)
endfunction()
check(NONE engine scene rules settle reels fx)
check("app/game_world\\.h" machines bonus)
if(bad)
  message(FATAL_ERROR "includes pointing up into app/:${bad}")
endif()
message(STATUS "${checked} files checked, none including upward")
