# What a package of Gearwick holds besides the programs, and the Debian package CPack makes of it:
# `cpack -G DEB` in a build folder (scripts/package.sh does that and checks the result).
include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.gearwick.Gearwick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man pages come from the programs' own --help, so they are made where the programs run (and not in
# the sanitizer build, whose leak report at exit would fail the build). Windows has no man pages, and a
# native Windows build could not run the window without Qt's DLLs on the PATH; a program that does not
# run where it is built has its page skipped with a word (cmake/make_man.cmake).
if(NOT CMAKE_CROSSCOMPILING AND NOT GW_SANITIZE AND NOT WIN32)
  set(gw_man_pages)
  foreach(program gearwick gearwick-cli gearwick-sim)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program} -DVERSION=${PROJECT_VERSION}
              -DEXTRA=${CMAKE_SOURCE_DIR}/packaging/man/${program}.extra -DOUT=${page}
              -P ${CMAKE_SOURCE_DIR}/cmake/make_man.cmake
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/packaging/man/${program}.extra ${CMAKE_SOURCE_DIR}/cmake/make_man.cmake
      COMMENT "Man page of ${program}" VERBATIM)
    list(APPEND gw_man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${gw_man_pages})
  install(FILES ${gw_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/gearwick-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gearwick RENAME copyright)
# The documentation and the changelog go compressed, as Debian's policy has them.
set(gw_docs)
foreach(doc README.md docs/guide.md packaging/changelog)
  get_filename_component(name ${doc} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${doc} -DOUT=${compressed} -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${doc} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${doc}" VERBATIM)
  list(APPEND gw_docs ${compressed})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${gw_docs})
install(FILES ${gw_docs} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gearwick)

set(CPACK_PACKAGE_NAME gearwick)
set(CPACK_PACKAGE_VENDOR "The Gearwick developers")
set(CPACK_PACKAGE_CONTACT "The Gearwick developers <gearwick@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car editor for a running Live for Speed game")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/gearwick/gearwick")
# The package grants no capability: reading another process's memory stays the user's decision.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Gearwick finds a running Live for Speed game (under Wine on Linux),
recognises its release and edits car types, engines, on-track physics and
demo cars in its memory; it switches code patches, keeps the car repaired,
saves car positions on hotkeys, records a live dyno chart and keeps every
page in value files.
.
Gearwick reads the game's memory through /proc/<pid>/mem. The kernel allows
that to a process that may trace the game: start the game from Gearwick
(Start LFS in the window, or gearwick-cli launch), or allow tracing with
sudo sysctl kernel.yama.ptrace_scope=0, or
sudo setcap cap_sys_ptrace=ep /usr/bin/gearwick /usr/bin/gearwick-cli.
This package changes none of these by itself.
.
gearwick --demo tries every page on the stand-in game gearwick-sim.")
include(CPack)
