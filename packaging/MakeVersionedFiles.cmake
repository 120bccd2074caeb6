# Makes the files that name this build's version: the Debian changelog (gzipped as Debian wants it:
# at most compression, without a time stamp) and the AppStream metainfo.
# Called with -DVERSION_FILE= -DSOURCE= -DWORK= -DBARVIK_APP_ID= -DBARVIK_MAINTAINER= -DBARVIK_HOMEPAGE=.
include("${VERSION_FILE}")
if(BARVIK_HOMEPAGE)
  set(BARVIK_METAINFO_URL "  <url type=\"homepage\">${BARVIK_HOMEPAGE}</url>\n")
endif()
configure_file("${SOURCE}/debian/changelog.in" "${WORK}/changelog" @ONLY)
configure_file("${SOURCE}/barvik.metainfo.xml.in" "${WORK}/${BARVIK_APP_ID}.metainfo.xml" @ONLY)
execute_process(COMMAND gzip -9 -n -c "${WORK}/changelog" OUTPUT_FILE "${WORK}/changelog.gz"
                COMMAND_ERROR_IS_FATAL ANY)
