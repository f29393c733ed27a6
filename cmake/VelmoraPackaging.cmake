# The packages, through CPack: a Debian package of the Linux build (`cpack --preset deb`) and a
# zip of the 32-bit Windows build (`cpack --preset windows-zip`). Each holds what `cmake --install`
# puts in its prefix, plus the files only a package carries.
set(VELMORA_PACKAGE_MAINTAINER "The Velmora developers <maintainers@velmora.example.org>"
  CACHE STRING "The package's maintainer, a name and an address")

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename dropped files after their time stamps")
set(CPACK_PACKAGE_DESCRIPTION [[
Velmora renames files after their time stamps. Drop photos on its window:
every file whose extension is in its list (bmp, jpg, png) is renamed in its
own folder to its creation or last-write stamp, written through a date-time
pattern you edit, followed by its extension. A rename never replaces an
existing file, and nothing is stored.

The command velmora-rename runs the same batch from a terminal, with a dry
run and lists of paths to rename, and from the menus of Dolphin and Nemo on
the selected photos and videos: rename by date taken, sort into dated
folders, undo the last rename.]])
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-win32)
  # UTF-8 with a byte order mark and CRLF line ends: Notepad since Windows 2000 takes the mark
  # for UTF-8 whatever the system's code page, so the Japanese and the English text read right
  # on every Windows, where ANSI text would read right on one code page only.
  configure_file(${PROJECT_SOURCE_DIR}/resources/win32/README.txt.in
    ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
  # The libraries the programs really link, each with the version they need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  # The face whose narrow kana keep the window's labels at their widths where Tahoma is missing;
  # notify-send, which shows the outcome of a file manager's menu entry (without it, the outcome
  # goes to the desktop session's log); libavformat, which velmora-rename loads for the dates of
  # videos (without it, each video keeps its name with that reason), and which with its codecs is
  # far larger than the rest; libheif, which it loads for the HEIF files exiv2 finds no date in
  # (without it, exiv2's reason stands).
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, libnotify-bin")
  foreach(loaded VELMORA_LIBAVFORMAT_PACKAGE VELMORA_LIBHEIF_PACKAGE)
    get_property(velmora_loaded_package GLOBAL PROPERTY ${loaded})
    if(velmora_loaded_package)
      string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", ${velmora_loaded_package}")
    endif()
  endforeach()

  # What Debian asks of every package's documentation folder: the copyright and, for a package
  # made here (a native one), the changelog, compressed as Debian compresses it.
  execute_process(COMMAND date -u -R -d "${VELMORA_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VELMORA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
  configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -9nf -k ${changelog}
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(velmora-changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz ${PROJECT_SOURCE_DIR}/resources/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# CPack builds the project before it installs it only for generators with a "preinstall" target
# (Makefiles); under Ninja, which the presets use, it would package a tree that was never built.
# This script, run before the install, builds it in every case.
set(build_script ${PROJECT_BINARY_DIR}/packaging/build-before-packaging.cmake)
file(CONFIGURE OUTPUT ${build_script} CONTENT [[
execute_process(COMMAND "@CMAKE_COMMAND@" --build "@PROJECT_BINARY_DIR@" COMMAND_ERROR_IS_FATAL ANY)
]] @ONLY)
set(CPACK_INSTALL_SCRIPTS ${build_script})

include(CPack)
