# The man page step with a program that cannot start and one that fails: no error, no page, a word why.
file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY})
foreach(program ${BINARY}/missing-program false)
  if(program STREQUAL "false")
    find_program(program false REQUIRED)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DNAME=gearwick -DVERSION=1.0
            -DEXTRA=${SOURCE}/packaging/man/gearwick.extra -DOUT=${BINARY}/gearwick.1
            -P ${SOURCE}/cmake/make_man.cmake
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the man page step failed with ${program} (${status}):\n${out}\n${err}")
  endif()
  if(EXISTS ${BINARY}/gearwick.1)
    message(FATAL_ERROR "a man page was written from ${program}")
  endif()
  if(NOT out MATCHES "The man page of gearwick is skipped")
    message(FATAL_ERROR "the skip was not said:\n${out}\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${BINARY})
