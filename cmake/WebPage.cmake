# The browser build's programs, linked twice from the same objects:
#   glimmerbox.js       for node, on the real file system (-sNODERAWFS): the end-to-end scripts
#                       and the tour run with it exactly as with the desktop program
#   web/glimmerbox.js   for the page (see scripts/web): the resource store packed beside it,
#                       the data folder in IndexedDB
target_link_options(glimmerbox PRIVATE ${GB_WEB_LINK_OPTIONS} -sNODERAWFS=1)
list(JOIN GB_NODE " " gb_node_text)
set(GB_E2E_PROGRAM "${gb_node_text} '$<TARGET_FILE:glimmerbox>' --assets '${GB_DATA_DIR}'")

# The page: the program with the resource store and the tour packed beside it, the data folder
# in IndexedDB, and the files in web/ around it. Everything lands in web/ of the build folder,
# which any static host can serve (the service worker supplies the isolation threads need).
set(GB_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web)
set(gb_web_src ${CMAKE_SOURCE_DIR}/web)
set(gb_pre_js ${CMAKE_SOURCE_DIR}/src/platform/backend/web/BrowserPage.pre.js)
add_executable(glimmerbox_page src/main.cpp)
target_link_libraries(glimmerbox_page PRIVATE ${GB_CORE_LINK})
set_target_properties(glimmerbox_page PROPERTIES OUTPUT_NAME glimmerbox RUNTIME_OUTPUT_DIRECTORY ${GB_WEB_PAGE_DIR}
  LINK_DEPENDS "${gb_pre_js};${CMAKE_SOURCE_DIR}/tour/tour.gbs")
# SDL's audio asks for two of emscripten's own functions by name; the tests read the screenshots
# of a tour run in the page through FS.
target_link_options(glimmerbox_page PRIVATE ${GB_WEB_LINK_OPTIONS} -sENVIRONMENT=web,worker -lidbfs.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/src/platform/backend/web/sdl-library-funcs.json
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--pre-js ${gb_pre_js}"
  "SHELL:--preload-file ${GB_DATA_DIR}@/glimmerbox"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tour/tour.gbs@/glimmerbox/tour/tour.gbs")
add_dependencies(glimmerbox_page glimmerbox_assets glimmerbox_scene)

set(gb_page_files index.html boot.js manifest.webmanifest manifest.ru.webmanifest)
set(gb_page_outputs)
foreach(f IN LISTS gb_page_files)
  add_custom_command(OUTPUT ${GB_WEB_PAGE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${gb_web_src}/${f} ${GB_WEB_PAGE_DIR}/${f}
    DEPENDS ${gb_web_src}/${f} VERBATIM)
  list(APPEND gb_page_outputs ${GB_WEB_PAGE_DIR}/${f})
endforeach()
foreach(size 192 512)
  add_custom_command(OUTPUT ${GB_WEB_PAGE_DIR}/icon-${size}.png
    COMMAND ${GB_RSVG_CONVERT} -w ${size} -h ${size} ${CMAKE_SOURCE_DIR}/assets/pictures/icon.svg
      -o ${GB_WEB_PAGE_DIR}/icon-${size}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/pictures/icon.svg VERBATIM)
  list(APPEND gb_page_outputs ${GB_WEB_PAGE_DIR}/icon-${size}.png)
endforeach()

# The service worker names every file of the page and a version made from their contents, so a
# new build replaces the cached one in one piece.
add_custom_target(glimmerbox_web ALL
  COMMAND ${CMAKE_COMMAND} -DDIR=${GB_WEB_PAGE_DIR} -DTEMPLATE=${gb_web_src}/sw.js
    -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS ${gb_page_outputs} ${gb_web_src}/sw.js ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  COMMENT "Writing the page's service worker" VERBATIM)
add_dependencies(glimmerbox_web glimmerbox_page)
