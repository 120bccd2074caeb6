# Read by cpack: a package leaves the data directory to its postinst.
set(ENV{BARVIK_PACKAGING} 1)
