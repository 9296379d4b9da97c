# Installs the build into a scratch prefix and checks that everything lands
# where the desktop looks for it. Run as:
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
include(GNUInstallDirs)
foreach(program ovelin ovelin-cli ovelin-browser-standin ovelin-make-sample)
  if(NOT EXISTS "${PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
    message(FATAL_ERROR "${program} is not installed")
  endif()
endforeach()
foreach(file
        "${CMAKE_INSTALL_DATADIR}/applications/org.ovelin.Ovelin.desktop"
        "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/org.ovelin.Ovelin.svg"
        "${CMAKE_INSTALL_MANDIR}/man1/ovelin.1"
        "${CMAKE_INSTALL_MANDIR}/man1/ovelin-cli.1")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
# The entry starts the installed program under the icon's name.
file(READ "${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/org.ovelin.Ovelin.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=ovelin" "Icon=org.ovelin.Ovelin")
  string(FIND "${entry}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
# The sample set-up installed beside the stand-in points its launcher at it.
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/ovelin-make-sample" "${PREFIX}/root"
                RESULT_VARIABLE made OUTPUT_QUIET)
file(READ "${PREFIX}/root/drive_c/NETSCAPE/netscape" launcher)
string(FIND "${launcher}" "exec '${PREFIX}/${CMAKE_INSTALL_BINDIR}/ovelin-browser-standin'" at)
if(NOT made EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the installed sample set-up does not start the installed stand-in")
endif()
file(REMOVE_RECURSE "${PREFIX}")
