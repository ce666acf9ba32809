# Builds the Debian package of the build with cpack into a scratch directory and checks it with
# lintian, which must report no error (E:); its other findings are shown. Skipped, by printing
# "package check skipped", when lintian or dpkg-deb is not installed.
# Called by ctest with BUILD_DIR and SCRATCH.
find_program(LINTIAN lintian)
find_program(DPKG_DEB dpkg-deb)
if(NOT LINTIAN OR NOT DPKG_DEB)
  message("package check skipped: lintian or dpkg-deb is not installed")
  return()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package "${SCRATCH}/*.deb")
list(LENGTH package count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB gave ${status} and ${count} packages:\n${output}")
endif()

execute_process(COMMAND "${LINTIAN}" --fail-on error "${package}"
  RESULT_VARIABLE status OUTPUT_VARIABLE findings ERROR_VARIABLE errors)
message("lintian ${package}:\n${findings}${errors}")
if(NOT status EQUAL 0 OR findings MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian found errors in the package (status ${status})")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
