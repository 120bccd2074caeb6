# Fills the data directory at install time: the settings and language files only where it has none
# of that name yet, compared without regard to case as Barvik finds them, so an installation over an
# existing one keeps the files in use byte for byte. A package leaves this to its postinst.
if(DEFINED ENV{BARVIK_PACKAGING})
  return()
endif()
set(dataDir "$ENV{DESTDIR}${BARVIK_DATA_DIR}")
# The data directory and Log/ belong to the group that shares them (2770); an existing one keeps the
# owner and mode its administrator gave it.
foreach(dir IN ITEMS "${dataDir}" "${dataDir}/Log")
  if(NOT EXISTS "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE GROUP_EXECUTE SETGID)
  endif()
endforeach()
file(GLOB present RELATIVE "${dataDir}" "${dataDir}/*")
list(TRANSFORM present TOLOWER)
file(GLOB defaults "${BARVIK_SOURCE}/defaults/*")
foreach(default IN LISTS defaults)
  get_filename_component(name "${default}" NAME)
  string(TOLOWER "${name}" lowerName)
  list(FIND present "${lowerName}" found)
  if(found GREATER -1)
    message(STATUS "Kept: ${dataDir}/${name} (or its name in another case)")
  else()
    message(STATUS "Installing: ${dataDir}/${name}")
    file(COPY "${default}" DESTINATION "${dataDir}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE)
  endif()
endforeach()
