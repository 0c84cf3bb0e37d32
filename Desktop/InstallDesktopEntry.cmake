# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the desktop entry with the program's full path in its Exec line,
# from the prefix given when installing (cmake --install --prefix). Set by the
# caller: KESMOR_DESKTOP_ENTRY (the source entry), KESMOR_ENTRY_DIR and
# KESMOR_PROGRAM_DIR (folders under the prefix).
set(theProgram "${CMAKE_INSTALL_PREFIX}/${KESMOR_PROGRAM_DIR}/kesmor")
# A relative prefix is installed to below the current folder.
if(NOT IS_ABSOLUTE "${theProgram}")
    set(theProgram "$ENV{PWD}/${theProgram}")
endif()
set(theFolder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KESMOR_ENTRY_DIR}")
get_filename_component(theName "${KESMOR_DESKTOP_ENTRY}" NAME)
file(READ "${KESMOR_DESKTOP_ENTRY}" theText)
string(REGEX REPLACE "\nExec=kesmor\n" "\nExec=${theProgram}\n" theText "${theText}")
if(NOT theText MATCHES "\nExec=${theProgram}\n")
    message(FATAL_ERROR "${KESMOR_DESKTOP_ENTRY} has no line Exec=kesmor")
endif()
message(STATUS "Installing: ${theFolder}/${theName}")
file(MAKE_DIRECTORY "${theFolder}")
file(WRITE "${theFolder}/${theName}" "${theText}")
