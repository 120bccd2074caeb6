# Fills the program directory at install time: the settings and language files only where the
# directory has none of that name yet, compared without regard to case as Barvik finds them, so an
# installation over an existing one keeps the files in use byte for byte. Then the launcher: a
# relative link to the program, which stays right under DESTDIR and in a package.
barvik_program_directory("${CMAKE_INSTALL_PREFIX}" programDir)
set(stagedProgramDir "$ENV{DESTDIR}${programDir}")

file(GLOB present RELATIVE "${stagedProgramDir}" "${stagedProgramDir}/*")
list(TRANSFORM present TOLOWER)
file(GLOB defaults "${BARVIK_DEFAULTS}/*")
foreach(default IN LISTS defaults)
  get_filename_component(name "${default}" NAME)
  string(TOLOWER "${name}" lowerName)
  list(FIND present "${lowerName}" found)
  if(found GREATER -1)
    message(STATUS "Kept: ${stagedProgramDir}/${name} (or its name in another case)")
  else()
    file(INSTALL "${default}" DESTINATION "${programDir}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ)
  endif()
endforeach()

set(binDir "${CMAKE_INSTALL_PREFIX}/${BARVIK_BIN_DIR}")
file(RELATIVE_PATH target "${binDir}" "${programDir}/barvik")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${binDir}")
message(STATUS "Installing: $ENV{DESTDIR}${binDir}/barvik -> ${target}")
file(CREATE_LINK "${target}" "$ENV{DESTDIR}${binDir}/barvik" SYMBOLIC)
