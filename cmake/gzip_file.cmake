# Compresses one file as Debian wants documentation: gzip -9n, with no name or time, so builds agree.
# cmake -DIN=<file> -DOUT=<file.gz> -P gzip_file.cmake
cmake_minimum_required(VERSION 3.25)
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nc ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${IN} failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
