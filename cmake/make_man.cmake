# Writes a program's man page from its own --help (and, for gearwick-cli, `help COMMAND` of every command),
# so the page says what the program says and cannot drift from it.
# cmake -DPROGRAM=<path> -DNAME=<name> -DVERSION=<x.y> -DEXTRA=<roff file> -DOUT=<page> -P make_man.cmake
cmake_minimum_required(VERSION 3.25)

function(run_help out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} ${ARGN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # A program that cannot run where it is built (a library it needs is not on the path) fails no
    # build for its page: the page is left out.
    message(STATUS "The man page of ${NAME} is skipped: ${PROGRAM} ${ARGN} does not run here (${status}) ${errors}")
    file(REMOVE ${OUT})
    set(${out} "" PARENT_SCOPE)
    set(gw_help_failed TRUE PARENT_SCOPE)
    return()
  endif()
  # Qt names the program by the path it was started from.
  string(REGEX REPLACE "Usage: [^ \n]*/" "Usage: " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Plain text as a preformatted roff block: backslashes and hyphens escaped, no line taken as a request.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(STRIP "${text}" text)
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_help(help --help)
if(gw_help_failed)
  return()
endif()
string(TOUPPER "${NAME}" title)
file(READ ${EXTRA} extra)
# The extra file's first line is the summary of NAME; the rest are sections of their own.
string(FIND "${extra}" "\n" newline)
string(SUBSTRING "${extra}" 0 ${newline} summary)
math(EXPR newline "${newline} + 1")
string(SUBSTRING "${extra}" ${newline} -1 extra)
as_roff(body "${help}")
set(page ".TH ${title} 1 \"\" \"Gearwick ${VERSION}\" \"User Commands\"\n.SH NAME\n${NAME} \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS AND OPTIONS\n${body}")

if(NAME STREQUAL "gearwick-cli")
  string(APPEND page ".SH COMMANDS\n")
  string(REGEX MATCH "Commands:\n(  [^\n]*\n)+" commands "${help}")
  string(REGEX MATCHALL "\n  [a-z-]+" names "${commands}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    run_help(command_help help ${name})
    as_roff(command_body "${command_help}")
    string(APPEND page ".SS ${name}\n${command_body}")
  endforeach()
endif()

if(gw_help_failed)
  return()
endif()
string(APPEND page "${extra}")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})
