# Scripted end-to-end runs: every tests/e2e/*.gbs runs the real program headless.
# A script may start with header comments:
#   # flags: --lang ru --mic tone:0.5     extra command-line flags
#   # data: NAME                          share the data folder NAME with other scripts
#   # keep-data                           do not empty the data folder first (runs after the
#                                         scripts before it, by name, that share its folder)
# Saved pictures go to Pictures/ inside the run's data folder, never to the user's own.
# GB_E2E_PROGRAM: how to start the program, when not by its own file (the browser build's runs
# under node).
if(NOT DEFINED GB_E2E_PROGRAM)
  set(GB_E2E_PROGRAM "'$<TARGET_FILE:glimmerbox>'")
endif()
file(GLOB GB_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.gbs)
list(SORT GB_E2E_SCRIPTS)
list(APPEND GB_E2E_SCRIPTS ${CMAKE_SOURCE_DIR}/tour/tour.gbs)  # the tour must keep working too
foreach(script ${GB_E2E_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  file(STRINGS ${script} header REGEX "^# (flags|data|keep-data)")
  set(flags "")
  set(data ${name})
  set(keep FALSE)
  foreach(line ${header})
    if(line MATCHES "^# flags: (.*)$")
      separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(APPEND flags ${extra})
    elseif(line MATCHES "^# data: ([A-Za-z0-9_-]+)")
      set(data ${CMAKE_MATCH_1})
    elseif(line MATCHES "^# keep-data")
      set(keep TRUE)
    endif()
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/e2e-data/${data})
  set(shots ${CMAKE_BINARY_DIR}/e2e-shots/${name})
  if(keep)
    set(prepare "mkdir -p '${dir}' '${shots}'")
  else()
    set(prepare "rm -rf '${dir}' && mkdir -p '${dir}' '${shots}'")
  endif()
  list(JOIN flags " " flagtext)
  add_test(NAME e2e.${name}
    COMMAND sh -c "${prepare} && exec ${GB_E2E_PROGRAM} --headless --script '${script}' --data-dir '${dir}' --screenshots '${shots}' ${flagtext}")
  set_tests_properties(e2e.${name} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;GB_CHECK_DRAW_LIST=1;LANG=en_US.UTF-8;LANGUAGE=;LC_ALL=;LC_MESSAGES=;XDG_PICTURES_DIR=${dir}/Pictures"
    RESOURCE_LOCK "data-${data}" TIMEOUT 300)
  # Scripts that share a folder run in name order.
  string(MAKE_C_IDENTIFIER "${data}" key)
  if(DEFINED gb_e2e_last_${key})
    set_tests_properties(e2e.${name} PROPERTIES DEPENDS ${gb_e2e_last_${key}})
  endif()
  set(gb_e2e_last_${key} e2e.${name})
endforeach()
