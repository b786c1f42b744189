# Run as a script (cmake -DSOURCE_DIR=... -P): fails when a file below the application shell includes a header
# of src/app, or when the seams and the shared window helpers include a header of a subsystem above them.
include(${CMAKE_CURRENT_LIST_DIR}/AvzLayers.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P AvzCheckIncludes.cmake")
endif()

# Folder -> the include prefixes its files may not use.
set(forbidden_src_core "app/|ui/|link/|sensor/|areas/|view/|record/|firmware/|tools/|sim/|cli/")
set(forbidden_src_ui "app/|link/|sensor/|areas/|view/|record/|firmware/|tools/|sim/|cli/")
set(forbidden_other "app/|cli/")

set(faults "")
foreach(dir ${AVZ_BELOW_APP_DIRS})
  string(REPLACE "/" "_" key "${dir}")
  if(DEFINED forbidden_${key})
    set(forbidden "${forbidden_${key}}")
  else()
    set(forbidden "${forbidden_other}")
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})")
    foreach(hit ${hits})
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      string(STRIP "${hit}" hit)
      list(APPEND faults "${rel}: ${hit}")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the direction of the layers:\n  ${text}")
endif()
