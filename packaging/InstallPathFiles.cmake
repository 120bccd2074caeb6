# Makes and installs the files that name installed paths, for the prefix of this installation: the
# launcher, the desktop entry and the systemd and cron examples.
include("${BARVIK_SOURCE}/InstalledPaths.cmake")
barvik_installed_paths("${CMAKE_INSTALL_PREFIX}")
configure_file("${BARVIK_SOURCE}/barvik-launcher.in" "${BARVIK_WORK}/barvik" @ONLY)
configure_file("${BARVIK_SOURCE}/barvik.desktop.in" "${BARVIK_WORK}/barvik.desktop" @ONLY)
configure_file("${BARVIK_SOURCE}/systemd/barvik.service.in" "${BARVIK_WORK}/barvik.service" @ONLY)
configure_file("${BARVIK_SOURCE}/barvik.cron.in" "${BARVIK_WORK}/barvik.cron" @ONLY)
file(INSTALL "${BARVIK_WORK}/barvik" DESTINATION "${CMAKE_INSTALL_PREFIX}/${BARVIK_BIN_DIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${BARVIK_WORK}/barvik.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${BARVIK_SHARE_DIR}/applications")
file(INSTALL "${BARVIK_WORK}/barvik.service" "${BARVIK_WORK}/barvik.cron"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${BARVIK_DOC_DIR}/examples")
