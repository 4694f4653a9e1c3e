# Configures the Windows programs with GoogleTest nowhere to be found: the configure succeeds and says
# that the Windows tests are left out.
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-w64-x86_64.cmake -DGW_BUILD_UI=OFF -DGW_BUILD_BENCH=OFF
          -DGW_GOOGLETEST_SOURCE=${BINARY}/nowhere
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE ${BINARY})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure failed (${status}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "GoogleTest not found [^\n]*: the Windows tests are not built")
  message(FATAL_ERROR "the configure did not say that the Windows tests are left out:\n${out}")
endif()
