# The direction of dependencies between the program's layers. Everything under the subsystem folders (and the
# seams and shared window helpers below them) depends downward only: no library there may link the application
# shell, directly or through another library, so a window cannot reach TForm1's code.

set(AVZ_BELOW_APP_DIRS src/core src/ui src/link src/sensor src/areas src/view src/record src/firmware src/tools sim)
set(AVZ_APP_LIBRARIES avz_appcore avz_app_ui)

# Every target of this project that target links, directly or through others, in out.
function(_avz_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(deps ${t} ${property})
      if(NOT deps)
        continue()
      endif()
      foreach(dep ${deps})
        # $<LINK_ONLY:lib> still links lib; other generator expressions name no library of ours.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
        if(dep MATCHES "^\\$<" OR NOT TARGET ${dep} OR dep IN_LIST seen)
          continue()
        endif()
        get_target_property(imported ${dep} IMPORTED)
        if(imported)
          continue()
        endif()
        list(APPEND seen ${dep})
        list(APPEND todo ${dep})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when a library below the application shell links it.
function(avz_check_layers)
  foreach(dir ${AVZ_BELOW_APP_DIRS})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      _avz_link_closure(${target} linked)
      foreach(app ${AVZ_APP_LIBRARIES})
        if(app IN_LIST linked)
          message(FATAL_ERROR "${target} (${dir}) links ${app}: libraries below the application shell must not "
                              "depend on it; move what they share into src/ui")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
