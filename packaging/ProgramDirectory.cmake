# The program directory under a prefix: BARVIK_PROGRAM_DIR as it stands when absolute, else below
# the prefix.
function(barvik_program_directory prefix result)
  if(IS_ABSOLUTE "${BARVIK_PROGRAM_DIR}")
    set(${result} "${BARVIK_PROGRAM_DIR}" PARENT_SCOPE)
  else()
    set(${result} "${prefix}/${BARVIK_PROGRAM_DIR}" PARENT_SCOPE)
  endif()
endfunction()
