# Makes and installs the files that name installed paths, for the prefix of this installation: the
# launcher, the desktop entry, the service unit, the man page and the cron example; and the guides
# for users and administrators, gzipped as Debian keeps documentation. A package's program is
# stripped as Debian's tools strip it, and the package carries its lintian overrides.
include("${BARVIK_SOURCE}/InstalledPaths.cmake")
barvik_installed_paths("${CMAKE_INSTALL_PREFIX}")
set(BARVIK_DOC_FULL_DIR "${CMAKE_INSTALL_PREFIX}/${BARVIK_DOC_DIR}")
configure_file("${BARVIK_SOURCE}/barvik-launcher.in" "${BARVIK_WORK}/barvik" @ONLY)
configure_file("${BARVIK_SOURCE}/barvik.desktop.in" "${BARVIK_WORK}/${BARVIK_APP_ID}.desktop" @ONLY)
configure_file("${BARVIK_SOURCE}/systemd/barvik.service.in" "${BARVIK_WORK}/barvik.service" @ONLY)
configure_file("${BARVIK_SOURCE}/barvik.cron.in" "${BARVIK_WORK}/barvik.cron" @ONLY)
configure_file("${BARVIK_SOURCE}/barvik.1.in" "${BARVIK_WORK}/barvik.1" @ONLY)
execute_process(COMMAND gzip -9 -n -c "${BARVIK_WORK}/barvik.1" OUTPUT_FILE "${BARVIK_WORK}/barvik.1.gz"
                COMMAND_ERROR_IS_FATAL ANY)
set(prefix "${CMAKE_INSTALL_PREFIX}")
file(INSTALL "${BARVIK_WORK}/barvik" DESTINATION "${prefix}/${BARVIK_BIN_DIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${BARVIK_WORK}/${BARVIK_APP_ID}.desktop" DESTINATION "${prefix}/${BARVIK_DATA_ROOT_DIR}/applications")
file(INSTALL "${BARVIK_WORK}/barvik.service" DESTINATION "${prefix}/${BARVIK_UNIT_DIR}")
file(INSTALL "${BARVIK_WORK}/barvik.1.gz" DESTINATION "${prefix}/${BARVIK_MAN_DIR}/man1")
foreach(guide using.md administering.md)
  execute_process(COMMAND gzip -9 -n -c "${BARVIK_DOCS}/${guide}" OUTPUT_FILE "${BARVIK_WORK}/${guide}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${BARVIK_WORK}/${guide}.gz" DESTINATION "${prefix}/${BARVIK_DOC_DIR}")
endforeach()
file(INSTALL "${BARVIK_WORK}/barvik.cron" DESTINATION "${prefix}/${BARVIK_DOC_DIR}/examples")
if(DEFINED ENV{BARVIK_PACKAGING})
  execute_process(COMMAND "${BARVIK_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                          "$ENV{DESTDIR}${BARVIK_PROGRAM_FILE}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${BARVIK_SOURCE}/debian/lintian-overrides" DESTINATION "${prefix}/${BARVIK_DATA_ROOT_DIR}/lintian/overrides"
       RENAME barvik)
endif()
