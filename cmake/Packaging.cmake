# The Debian package: what make install puts under /usr, built by cpack -G DEB (make package).

set(GALTON_PACKAGE_MAINTAINER "Équipe Planche de Galton <planche-galton@ecole.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The description software centres show, as Debian wants it: the summary, then the
# paragraphs of the metainfo wrapped to short lines, a blank line between two paragraphs.
function(galton_metainfo_description file summary_var description_var)
  file(READ ${file} xml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  string(REGEX MATCH "<summary>([^<]*)</summary>" found "${xml}")
  if(NOT found)
    message(FATAL_ERROR "${file} has no <summary>")
  endif()
  set(summary "${CMAKE_MATCH_1}")
  string(REGEX MATCH "<description>.*</description>" found "${xml}")
  string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${found}")
  if(NOT paragraphs)
    message(FATAL_ERROR "${file} has no <description> paragraph")
  endif()
  set(description "")
  foreach(paragraph IN LISTS paragraphs)
    string(REGEX REPLACE "</?p>" "" paragraph "${paragraph}")
    string(REGEX REPLACE "[ \t\r\n]+" " " paragraph "${paragraph}")
    string(STRIP "${paragraph}" paragraph)
    foreach(entity "&lt;|<" "&gt;|>" "&quot;|\"" "&apos;|'" "&amp;|&")
      string(REPLACE "|" ";" pair "${entity}")
      list(GET pair 0 from)
      list(GET pair 1 to)
      string(REPLACE "${from}" "${to}" paragraph "${paragraph}")
    endforeach()
    if(description)
      string(APPEND description "\n\n")
    endif()
    # Lengths are in bytes: 72 leaves room for accented letters under lintian's 80 characters.
    string(REPLACE " " ";" words "${paragraph}")
    set(line "")
    foreach(word IN LISTS words)
      string(LENGTH "${line} ${word}" length)
      if(line AND length GREATER 72)
        string(APPEND description "${line}\n")
        set(line "${word}")
      elseif(line)
        string(APPEND line " ${word}")
      else()
        set(line "${word}")
      endif()
    endforeach()
    string(APPEND description "${line}")
  endforeach()
  set(${summary_var} "${summary}" PARENT_SCOPE)
  set(${description_var} "${description}" PARENT_SCOPE)
endfunction()

galton_metainfo_description(${PROJECT_SOURCE_DIR}/data/${GALTON_APP_ID}.metainfo.xml
                            CPACK_PACKAGE_DESCRIPTION_SUMMARY CPACK_PACKAGE_DESCRIPTION)

# The Debian changelog is written by hand; its newest entry must be this version.
set(GALTON_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${GALTON_DEBIAN_CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^galton-board \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${GALTON_DEBIAN_CHANGELOG} starts with '${newest}': "
                      "add an entry for version ${PROJECT_VERSION} on top")
endif()
set(docs ${CMAKE_CURRENT_BINARY_DIR}/debian-doc)
file(MAKE_DIRECTORY ${docs})
execute_process(COMMAND gzip -9nc ${GALTON_DEBIAN_CHANGELOG}
                OUTPUT_FILE ${docs}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GALTON_DEBIAN_CHANGELOG})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/galton-board)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME galton-board)
set(CPACK_PACKAGE_VENDOR "Équipe Planche de Galton")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GALTON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds for the binaries, then what Qt loads by name at run time (the
# SVG icon plugin, Qt's own French texts, the font the window is laid out with), each package
# once. The xcb platform plugin is in libqt6gui6, which the binaries link.
set(CPACK_GALTON_BINARIES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/talvo1
                          ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/galton-sim)
set(CPACK_GALTON_RUNTIME_DEPENDS libqt6svg6 qt6-translations-l10n fonts-liberation)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/depends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
