# What `cmake --install` lays out under a prefix, so that the app shows in a desktop's menu:
#   bin/glimmerbox
#   share/glimmerbox/        the resource store (pictures, sounds, fonts, sprites.json) and the scene
#   share/applications/glimmerbox.desktop
#   share/icons/hicolor/256x256/apps/glimmerbox.png
# The program finds share/glimmerbox beside its own bin/, so the tree may be installed anywhere.

# Installed stripped (2 MB instead of 64 MB with its symbols); build/glimmerbox keeps them for debugging.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS glimmerbox RUNTIME DESTINATION bin)

# The store's files by name rather than the whole build folder, which may hold leftovers.
foreach(file IN LISTS gb_assets_outputs)
  file(RELATIVE_PATH rel ${GB_DATA_DIR} ${file})
  get_filename_component(sub ${rel} DIRECTORY)
  install(FILES ${file} DESTINATION share/glimmerbox/${sub})
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/scene/ DESTINATION share/glimmerbox/scene)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/glimmerbox.desktop DESTINATION share/applications)
install(FILES ${GB_DATA_DIR}/pictures/icon.png
  DESTINATION share/icons/hicolor/256x256/apps RENAME glimmerbox.png)

# The installed tree, from a fresh prefix, walks the tour headless with fresh data and pictures.
find_program(GB_DESKTOP_FILE_VALIDATE desktop-file-validate)
add_test(NAME install.tour
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/installed_tour.sh
    ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-test ${CMAKE_SOURCE_DIR}/tour/tour.gbs
    "${GB_DESKTOP_FILE_VALIDATE}")
set_tests_properties(install.tour PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LANG=en_US.UTF-8;LANGUAGE=;LC_ALL=;LC_MESSAGES="
  TIMEOUT 300)
