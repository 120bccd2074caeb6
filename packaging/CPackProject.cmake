# Read by cpack: a package leaves the data directory to its maintainer scripts, and carries the
# version of the source it is made from. The version is taken anew here, before cpack brings the
# build up to date, so that a commit since the last build gives package and program its version.
set(ENV{BARVIK_PACKAGING} 1)
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CPACK_BARVIK_SOURCE_DIR}
                        -DBASE_VERSION=${CPACK_BARVIK_BASE_VERSION} -DHEADER=${CPACK_BARVIK_VERSION_HEADER}
                        -DSETTINGS_FILE=${CPACK_BARVIK_VERSION_FILE} -P "${CPACK_BARVIK_SOURCE_DIR}/cmake/BuildVersion.cmake"
                COMMAND_ERROR_IS_FATAL ANY)
include("${CPACK_BARVIK_VERSION_FILE}")
set(CPACK_PACKAGE_VERSION "${BARVIK_BUILD_VERSION}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${BARVIK_BUILD_VERSION}")
file(READ "${CPACK_BARVIK_DESCRIPTION_FILE}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
if(NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "The package needs a maintainer: set BARVIK_MAINTAINER (\"Name <mail>\"), or DEBFULLNAME "
                      "and DEBEMAIL, when configuring the build.")
endif()
