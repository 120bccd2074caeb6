# Writes the version of this build, when it changed, as a C++ header (BARVIK_VERSION) and as CMake
# settings for packaging (BARVIK_BUILD_VERSION, BARVIK_BUILD_DATE in RFC 2822 form and
# BARVIK_RELEASE_DATE as YYYY-MM-DD). Built from git,
# the version is the project's version with the commit's date and short hash,
# "1.0.0+git20261213081746.6f45437", which grows with every newer commit as Debian compares
# versions; from a source tree without git it is the plain project version, dated by
# SOURCE_DATE_EPOCH or the build.
# Called with -DSOURCE_DIR= -DBASE_VERSION= -DHEADER= -DSETTINGS_FILE=.
set(version "${BASE_VERSION}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP day "%Y-%m-%d" UTC)
find_program(GIT git)
if(GIT)
  # Only the source tree's own history: not that of a repository it was unpacked into.
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(top)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" source)
endif()
if(top AND top STREQUAL source)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 LC_ALL=C "${GIT}" -C "${SOURCE_DIR}" log -1
                          "--format=%cd.%h%n%cD" --date=format-local:%Y%m%d%H%M%S
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit MATCHES "^([0-9]+\\.[0-9a-f]+)\n(.+)$")
    set(version "${BASE_VERSION}+git${CMAKE_MATCH_1}")
    set(date "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^(....)(..)(..).*" "\\1-\\2-\\3" day "${CMAKE_MATCH_1}")
  endif()
endif()
file(CONFIGURE OUTPUT "${HEADER}" CONTENT "#define BARVIK_VERSION \"${version}\"\n")
file(CONFIGURE OUTPUT "${SETTINGS_FILE}" CONTENT "set(BARVIK_BUILD_VERSION \"${version}\")
set(BARVIK_BUILD_DATE \"${date}\")
set(BARVIK_RELEASE_DATE \"${day}\")
")
