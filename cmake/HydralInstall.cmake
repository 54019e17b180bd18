# Where an installed program keeps its parts (GNUInstallDirs: bin/, share/, share/man/), made so
# that `cmake --install` into a staging folder (DESTDIR) gives the Debian packages' contents.
include(GNUInstallDirs)

set(HYDRAL_APP_ID org.hydral.hydral)  # the desktop entry's and the metainfo's name
set(HYDRAL_HOMEPAGE https://hydral.example.org
    CACHE STRING "Where the web page and its documents are published (the metainfo's links)")
# The manual page and the metainfo state the project's version.
set(HYDRAL_MAN_PAGE ${PROJECT_BINARY_DIR}/hydral.1)
set(HYDRAL_METAINFO ${PROJECT_BINARY_DIR}/${HYDRAL_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/docs/hydral.1.in ${HYDRAL_MAN_PAGE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${HYDRAL_APP_ID}.metainfo.xml.in ${HYDRAL_METAINFO} @ONLY)
# The program's icon at the usual sizes, drawn with the program's own kit and PNG writer.
include(HydralIconTool)
set(HYDRAL_ICON_SIZES 16 24 32 48 64 128 256 512)
set(HYDRAL_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${HYDRAL_ICON_DIR}/512x512/apps/hydral.png
  COMMAND hydral_make_icons ${HYDRAL_ICON_DIR} ${HYDRAL_ICON_SIZES}
  DEPENDS hydral_make_icons
  COMMENT "Drawing the program's icons"
  VERBATIM)
add_custom_target(hydral_icons ALL DEPENDS ${HYDRAL_ICON_DIR}/512x512/apps/hydral.png)

install(TARGETS hydral RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found from bin/ as ../share/hydral/RomanTri.FNT.
install(FILES ${HYDRAL_TITLE_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/hydral)
install(FILES ${HYDRAL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${HYDRAL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HYDRAL_METAINFO}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${HYDRAL_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The handbook and the lessons' guide with their pictures (the documents link docs/pictures/...
# relative to themselves), and the lessons' ready key scripts.
install(FILES ${PROJECT_SOURCE_DIR}/docs/handbook.md ${PROJECT_SOURCE_DIR}/docs/lessons.md
              ${PROJECT_SOURCE_DIR}/docs/python.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.png")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lessons DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.keys")

# The web page is built by the web preset (Emscripten), not by this build: a page already built
# there is installed with the rest, and an absent one is left out with a note.
set(HYDRAL_INSTALL_WEB_DIR ${PROJECT_SOURCE_DIR}/build/web
    CACHE PATH "A web page built by the web preset, installed to share/hydral/web when present")
if(HYDRAL_INSTALL_WEB_DIR AND EXISTS ${HYDRAL_INSTALL_WEB_DIR}/index.html)
  install(DIRECTORY ${HYDRAL_INSTALL_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hydral/web)
else()
  message(STATUS "No web page built in '${HYDRAL_INSTALL_WEB_DIR}': it will not be installed")
endif()
