# Installation under a prefix (/usr for the Debian package) and the package itself.
# The installed program finds its template in ../share/notella beside its bin folder.
include(GNUInstallDirs)

set(NOTELLA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/notella)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS notella notella-newdb notella-passwd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The template each user's program folder is copied from on first start: made afresh whenever the
# tool changes, never the program folder's data file, which may hold letters.
set(NOTELLA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${NOTELLA_PACKAGING_OUT}/data.zvd
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NOTELLA_PACKAGING_OUT}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${NOTELLA_PACKAGING_OUT}/data.zvd
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:notella-newdb> ${NOTELLA_PACKAGING_OUT}/data.zvd
  DEPENDS notella-newdb
  VERBATIM)
install(FILES ${NOTELLA_PACKAGING_OUT}/data.zvd DESTINATION ${NOTELLA_SHARE_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/manual/ DESTINATION ${NOTELLA_SHARE_DIR}/hilfe)

set(NOTELLA_APP_ID org.notella.Notella)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${NOTELLA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${NOTELLA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/notella.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# PNG sizes of the icon for menus that do not draw SVG, manual pages and the Debian documents.
find_program(RSVG_CONVERT rsvg-convert)
set(NOTELLA_PACKAGING_FILES ${NOTELLA_PACKAGING_OUT}/changelog.gz ${NOTELLA_PACKAGING_OUT}/data.zvd)
add_custom_command(OUTPUT ${NOTELLA_PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NOTELLA_PACKAGING_OUT}
  COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${NOTELLA_PACKAGING_OUT}/changelog.gz'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
foreach(page notella notella-newdb notella-passwd)
  set(gz ${NOTELLA_PACKAGING_OUT}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NOTELLA_PACKAGING_OUT}
    COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/packaging/${page}.1' > '${gz}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}.1
    VERBATIM)
  list(APPEND NOTELLA_PACKAGING_FILES ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${NOTELLA_PACKAGING_OUT}/icons/${size}/notella.png)
  if(RSVG_CONVERT)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${NOTELLA_PACKAGING_OUT}/icons/${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/packaging/notella.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/notella.svg
      VERBATIM)
    list(APPEND NOTELLA_PACKAGING_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endif()
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${NOTELLA_PACKAGING_FILES})
install(FILES ${NOTELLA_PACKAGING_OUT}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/notella)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME notella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Notella maintainers <maintainers@users.noreply.c-seed-1b3ea3e8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-page German letters with address books and archive")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Notella writes one-page German letters: sender and recipient from two
address books, salutation, subject, place and date, a formatted message,
closing, signature and enclosures. Letters are stored in an encrypted local
data file or on a MariaDB server, filed in folders, found again and printed
through a print preview in seven designs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The letter fonts, the German dictionary and the Qt platform plugins are loaded at run time, so
# dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, fonts-crosextra-carlito, hunspell-de-de")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, xdg-utils, fonts-wine, qpdf, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
