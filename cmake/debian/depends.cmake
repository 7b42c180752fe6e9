# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). The package's Depends: the packages
# of the libraries that the binaries link, as dpkg-shlibdeps finds them, then those that Qt loads
# by name at run time, each package once (libqt6svg6 is both as soon as a binary links QtSvg).
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)  # cpack reads this file under the oldest policies otherwise
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")  # dpkg-shlibdeps reads a source package's control file
  execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${CPACK_GALTON_BINARIES}
                  WORKING_DIRECTORY "${work}"
                  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE "${work}")
  if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps ${CPACK_GALTON_BINARIES} failed: ${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
  string(REPLACE ", " ";" depends "${found}")
  set(names "")
  foreach(dependency IN LISTS depends)
    string(REGEX REPLACE "[ (].*" "" name "${dependency}")
    list(APPEND names "${name}")
  endforeach()
  foreach(package IN LISTS CPACK_GALTON_RUNTIME_DEPENDS)
    if(NOT package IN_LIST names)
      list(APPEND depends "${package}")
    endif()
  endforeach()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
cmake_policy(POP)
