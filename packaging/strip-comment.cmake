# Run by CPack after the install into its staging folder: takes the compiler's .comment and
# .note sections out of the stripped executables (polyvane and the one it runs from libexec),
# as Debian's own packaging tools do (lintian names them otherwise).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/libexec/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
