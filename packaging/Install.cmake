# Installs the game like any Linux game: the program in bin/, its content in share/skidline/,
# a desktop entry, the icon in several sizes, AppStream metadata and a man page; CPack turns the
# same tree into a Debian package.
include(GNUInstallDirs)

set(skidline_pkg ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/skidline.desktop.in ${skidline_pkg}/${SKIDLINE_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/skidline.metainfo.xml.in ${skidline_pkg}/${SKIDLINE_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/skidline.6.in ${skidline_pkg}/skidline.6 @ONLY)

# The icon is drawn by our own script at build time.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(skidline_icon_sizes 16 32 48 64 128 256)
set(skidline_icons)
foreach(size ${skidline_icon_sizes})
  list(APPEND skidline_icons ${skidline_pkg}/icons/hicolor/${size}x${size}/apps/${SKIDLINE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${skidline_icons}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_icon.py ${skidline_pkg}/icons ${SKIDLINE_APP_ID} ${skidline_icon_sizes}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_icon.py
  COMMENT "Drawing the game's icon")
add_custom_target(skidline_icons ALL DEPENDS ${skidline_icons})

install(TARGETS skidline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skidline)
install(FILES ${skidline_pkg}/${SKIDLINE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${skidline_pkg}/${SKIDLINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${skidline_pkg}/skidline.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(DIRECTORY ${skidline_pkg}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The Debian package: its library dependencies come from what the program links
# (dpkg-shlibdeps); the font and the OpenGL library are loaded at run time, so they are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skidline)
set(CPACK_PACKAGE_VENDOR "The Skidline developers")
set(CPACK_PACKAGE_CONTACT "The Skidline developers <dev@skidline.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D car-driving game of drifts, parking, destruction and checkpoints")
set(CPACK_PACKAGE_DESCRIPTION "Pick a car in the garage, buy more with the cash you earn, and drive a small city
in free roaming or in challenge events of four kinds: drift, parking, destruction
and checkpoints.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
