# The resource store: ${CMAKE_BINARY_DIR}/data, next to the program.
#
#   data/pictures/<name>.png   RGBA, rendered from assets/pictures/<name>.svg at the drawing's own size
#   data/sound/<name>.wav      made by tools/assets/make_sounds.py (sox synthesis, espeak-ng speech)
#   data/sound/ru/<name>.wav   the Russian speech of every spoken clip (assets/speech.txt)
#   data/sprites.json          nine-slice borders, checked against the drawings
#   data/policy/<name>.html    the privacy policy, copied from assets/policy
#   data/Arial.ttf, data/Arial-Bold.ttf   the Liberation Sans faces under the names the app asks for
#
# One command per file, each depending on its own sources, so only what changed is rebuilt and
# ninja can run them side by side.

find_program(GB_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GB_SOX sox REQUIRED)
find_program(GB_ESPEAK espeak-ng REQUIRED)
# Debian's interpreter first: a version manager's shim found on PATH costs a tenth of a second
# per start, and the store starts Python once per file.
find_program(GB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(GB_PYTHON python3 REQUIRED)
find_file(GB_FONT_REGULAR LiberationSans-Regular.ttf
  PATHS /usr/share/fonts PATH_SUFFIXES truetype/liberation2 truetype/liberation REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(GB_FONT_BOLD LiberationSans-Bold.ttf
  PATHS /usr/share/fonts PATH_SUFFIXES truetype/liberation2 truetype/liberation REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

set(GB_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(gb_assets_src ${CMAKE_SOURCE_DIR}/assets)
set(gb_assets_tools ${CMAKE_SOURCE_DIR}/tools/assets)
file(MAKE_DIRECTORY ${GB_DATA_DIR}/pictures ${GB_DATA_DIR}/sound ${GB_DATA_DIR}/sound/ru)
set(gb_assets_outputs)

# Pictures
file(GLOB gb_svgs CONFIGURE_DEPENDS ${gb_assets_src}/pictures/*.svg)
foreach(svg IN LISTS gb_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${GB_DATA_DIR}/pictures/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${GB_PYTHON} ${gb_assets_tools}/render_picture.py --rsvg ${GB_RSVG_CONVERT} ${svg} ${png}
    DEPENDS ${svg} ${gb_assets_tools}/render_picture.py
    COMMENT "Rendering pictures/${name}"
    VERBATIM)
  list(APPEND gb_assets_outputs ${png})
endforeach()

add_custom_command(OUTPUT ${GB_DATA_DIR}/sprites.json
  COMMAND ${GB_PYTHON} ${gb_assets_tools}/copy_sprites.py
    ${gb_assets_src}/sprites.json ${gb_assets_src}/pictures ${GB_DATA_DIR}/sprites.json
  DEPENDS ${gb_assets_src}/sprites.json ${gb_assets_tools}/copy_sprites.py ${gb_svgs}
  COMMENT "Checking sprites.json"
  VERBATIM)
list(APPEND gb_assets_outputs ${GB_DATA_DIR}/sprites.json)

# Sounds: the generator knows its clips; asking it keeps this list and its recipes in step.
set(gb_make_sounds ${gb_assets_tools}/make_sounds.py)
set(gb_speech ${gb_assets_src}/speech.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gb_make_sounds} ${gb_speech})
execute_process(
  COMMAND ${GB_PYTHON} ${gb_make_sounds} --list
  OUTPUT_VARIABLE gb_sound_names
  RESULT_VARIABLE gb_sound_list_result
  ERROR_VARIABLE gb_sound_list_error
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT gb_sound_list_result EQUAL 0 OR gb_sound_names STREQUAL "")
  message(FATAL_ERROR "make_sounds.py --list failed: ${gb_sound_list_error}")
endif()
string(REPLACE "\n" ";" gb_sound_names "${gb_sound_names}")
# Each clip's loudness, part by part, lands in sound-loudness/ for the table (test assets.loudness).
set(gb_loudness_dir ${CMAKE_BINARY_DIR}/sound-loudness)
foreach(line IN LISTS gb_sound_names)
  string(REGEX REPLACE " spoken$" "" name "${line}")
  set(wav ${GB_DATA_DIR}/sound/${name}.wav)
  set(report ${gb_loudness_dir}/${name}.tsv)
  set(deps ${gb_make_sounds} ${gb_assets_tools}/loudness.py)
  if(NOT name STREQUAL line)
    list(APPEND deps ${gb_speech})
  endif()
  add_custom_command(OUTPUT ${wav} ${report}
    COMMAND ${GB_PYTHON} ${gb_make_sounds} --sox ${GB_SOX} --espeak ${GB_ESPEAK}
      --speech ${gb_speech} --report ${report} ${name} ${wav}
    DEPENDS ${deps}
    COMMENT "Making sound/${name}"
    VERBATIM)
  list(APPEND gb_assets_outputs ${wav})
endforeach()

# Fonts
foreach(pair "Arial.ttf|${GB_FONT_REGULAR}" "Arial-Bold.ttf|${GB_FONT_BOLD}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 dest)
  list(GET pair 1 src)
  add_custom_command(OUTPUT ${GB_DATA_DIR}/${dest}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${GB_DATA_DIR}/${dest}
    DEPENDS ${src}
    COMMENT "Copying ${dest}"
    VERBATIM)
  list(APPEND gb_assets_outputs ${GB_DATA_DIR}/${dest})
endforeach()

# The privacy policy, a page in each language that the policy buttons open.
file(GLOB gb_policy_pages CONFIGURE_DEPENDS ${gb_assets_src}/policy/*.html)
foreach(page IN LISTS gb_policy_pages)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${GB_DATA_DIR}/policy/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${GB_DATA_DIR}/policy/${name}
    DEPENDS ${page}
    COMMENT "Copying policy/${name}"
    VERBATIM)
  list(APPEND gb_assets_outputs ${GB_DATA_DIR}/policy/${name})
endforeach()

add_custom_target(glimmerbox_assets DEPENDS ${gb_assets_outputs})

# The loudness table of every clip, each within its bounds; and the measurement itself.
add_test(NAME assets.loudness COMMAND ${GB_PYTHON} ${gb_make_sounds} --table ${gb_loudness_dir})
add_test(NAME assets.loudness_measure COMMAND ${GB_PYTHON} ${CMAKE_SOURCE_DIR}/tests/tools/assets/loudness_test.py)
set_tests_properties(assets.loudness_measure PROPERTIES ENVIRONMENT "PYTHONPATH=${gb_assets_tools}")
if(TARGET glimmerbox)
  add_dependencies(glimmerbox glimmerbox_assets)
endif()
