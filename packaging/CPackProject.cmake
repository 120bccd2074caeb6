# Read by cpack: a package leaves the data directory to its maintainer scripts, and carries the
# version of the build it is made from.
set(ENV{BARVIK_PACKAGING} 1)
include("${CPACK_BARVIK_VERSION_FILE}")
set(CPACK_PACKAGE_VERSION "${BARVIK_BUILD_VERSION}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${BARVIK_BUILD_VERSION}")
file(READ "${CPACK_BARVIK_DESCRIPTION_FILE}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
if(NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "The package needs a maintainer: set BARVIK_MAINTAINER (\"Name <mail>\"), or DEBFULLNAME "
                      "and DEBEMAIL, when configuring the build.")
endif()
