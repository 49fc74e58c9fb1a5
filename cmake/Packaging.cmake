# Installation layout and the Debian package (`cpack -G DEB` in the release build folder).
#
# The package uses the distribution's Qt. dpkg-shlibdeps finds the libraries the program links;
# what Qt loads at run time (the platform plugin, the SQLite driver, the QML modules, the web
# engine's helper process and Qt's own translations) is declared by hand below.
include(GNUInstallDirs)

set(TALLOWMERE_APP_ID "com.tallowmere.books")
set(tallowmere_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging/linux)

install(TARGETS tallowmere-books RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tm_reader_engine
  LIBRARY DESTINATION ${TALLOWMERE_READER_ENGINE_INSTALL_DIR}
  RUNTIME DESTINATION ${TALLOWMERE_READER_ENGINE_INSTALL_DIR})

if(UNIX AND NOT APPLE)
  configure_file(${tallowmere_packaging_dir}/${TALLOWMERE_APP_ID}.metainfo.xml
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TALLOWMERE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${tallowmere_packaging_dir}/${TALLOWMERE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TALLOWMERE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../src/assets/images/tallowmere_books_logo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
    RENAME ${TALLOWMERE_APP_ID}.png)
endif()

set(CPACK_PACKAGE_NAME "tallowmere-books")
set(CPACK_PACKAGE_VENDOR "Tallowmere")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Tallowmere school book platform")
set(CPACK_PACKAGE_DESCRIPTION
  "Students and teachers sign in, see the books their access codes unlocked, download them and\
 read them page by page, online or offline. English or Egyptian Arabic, light or dark.\
 Built for the platform at ${TALLOWMERE_API_BASE_URL}.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tallowmere <packages@tallowmere.test>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6sql6-sqlite, qt6-translations-l10n, libqt6webenginecore6-bin,\
 qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick,\
 qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-templates,\
 qml6-module-qtquick-layouts, qml6-module-qt5compat-graphicaleffects,\
 qml6-module-qtwebengine, qml6-module-qtwebchannel")
# The secret store is reached over D-Bus; a desktop session normally brings one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")

set(CPACK_GENERATOR "DEB")
include(CPack)
