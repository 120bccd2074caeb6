# Fills the data directory at install time: the settings and language files only where it has none
# of that name yet, compared without regard to case as Barvik finds them, so an installation over an
# existing one keeps the files in use byte for byte. A package leaves this to its postinst.
if(DEFINED ENV{BARVIK_PACKAGING})
  return()
endif()
set(dataDir "$ENV{DESTDIR}${BARVIK_DATA_DIR}")
file(MAKE_DIRECTORY "${dataDir}")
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
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ)
  endif()
endforeach()
