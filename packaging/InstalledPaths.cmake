# The installed program and launcher under prefix: BARVIK_PROGRAM_FILE, BARVIK_LAUNCHER, and as seen
# from the launcher's directory the program, BARVIK_PROGRAM_FROM_LAUNCHER, and the shipped language
# files, BARVIK_SHIPPED_FROM_LAUNCHER; BARVIK_SHIPPED_DIR is their directory.
macro(barvik_installed_paths prefix)
  if(IS_ABSOLUTE "${BARVIK_PROGRAM_DIR}")
    set(BARVIK_PROGRAM_FILE "${BARVIK_PROGRAM_DIR}/barvik")
  else()
    set(BARVIK_PROGRAM_FILE "${prefix}/${BARVIK_PROGRAM_DIR}/barvik")
  endif()
  set(BARVIK_LAUNCHER "${prefix}/${BARVIK_BIN_DIR}/barvik")
  set(BARVIK_SHIPPED_DIR "${prefix}/${BARVIK_SHARE_DIR}")
  file(RELATIVE_PATH BARVIK_PROGRAM_FROM_LAUNCHER "${prefix}/${BARVIK_BIN_DIR}" "${BARVIK_PROGRAM_FILE}")
  file(RELATIVE_PATH BARVIK_SHIPPED_FROM_LAUNCHER "${prefix}/${BARVIK_BIN_DIR}" "${BARVIK_SHIPPED_DIR}")
endmacro()
