# The installed program and launcher under prefix: BARVIK_PROGRAM_FILE, BARVIK_LAUNCHER and the
# program's path as seen from the launcher's directory, BARVIK_PROGRAM_FROM_LAUNCHER.
macro(barvik_installed_paths prefix)
  if(IS_ABSOLUTE "${BARVIK_PROGRAM_DIR}")
    set(BARVIK_PROGRAM_FILE "${BARVIK_PROGRAM_DIR}/barvik")
  else()
    set(BARVIK_PROGRAM_FILE "${prefix}/${BARVIK_PROGRAM_DIR}/barvik")
  endif()
  set(BARVIK_LAUNCHER "${prefix}/${BARVIK_BIN_DIR}/barvik")
  file(RELATIVE_PATH BARVIK_PROGRAM_FROM_LAUNCHER "${prefix}/${BARVIK_BIN_DIR}" "${BARVIK_PROGRAM_FILE}")
endmacro()
