# BARVIK_PACKAGE_MAINTAINER: who answers for the package. The one named by BARVIK_MAINTAINER, else
# the one who builds it, as Debian's tools name them: DEBFULLNAME and DEBEMAIL, else git's user of
# the source tree, else the one who committed the source. Empty when none is known; cpack then
# refuses to build the package.
set(BARVIK_PACKAGE_MAINTAINER "${BARVIK_MAINTAINER}")
if(NOT BARVIK_PACKAGE_MAINTAINER AND DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(BARVIK_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
find_program(GIT git)
if(NOT BARVIK_PACKAGE_MAINTAINER AND GIT)
  execute_process(COMMAND "${GIT}" -C "${PROJECT_SOURCE_DIR}" config user.name
                  OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${GIT}" -C "${PROJECT_SOURCE_DIR}" config user.email
                  OUTPUT_VARIABLE mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(name AND mail)
    set(BARVIK_PACKAGE_MAINTAINER "${name} <${mail}>")
  else()
    execute_process(COMMAND "${GIT}" -C "${PROJECT_SOURCE_DIR}" log -1 "--format=%cn <%ce>"
                    OUTPUT_VARIABLE BARVIK_PACKAGE_MAINTAINER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
