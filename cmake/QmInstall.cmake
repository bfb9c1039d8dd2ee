# What `cmake --install` puts where, and the Debian package's control file
# and maintainer script (tools/package.sh builds the package from them).
# Included last, once every folder has made its targets.
#
# The installed programs are one list: a new program is one more name in
# QM_INSTALL_PROGRAMS and a one-line summary QM_SUMMARY_<target> for its
# manual page. A name whose target this build does not make is skipped.
include(GNUInstallDirs)

# The developer tools (qm-sign, qm-fetch, qm-skinsheet) are not among them:
# they run from the build tree and never reach a user's machine.
set(QM_INSTALL_PROGRAMS qm-downloader qm-downloader-cli)
set(QM_SUMMARY_qm-downloader "${QM_BRAND_PACKAGE_SUMMARY}")
set(QM_SUMMARY_qm-downloader-cli "${QM_BRAND_PACKAGE_SUMMARY}, in a terminal")
# The windowed program is what the desktop entry starts.
set(QM_WINDOW_TARGET qm-downloader)

# The service library is ours alone: a private folder, found through the
# programs' run path relative to their own place (so an unpacked package
# runs where it lies, too).
set(QM_PRIVATE_LIBDIR lib/${QM_BRAND_PACKAGE_NAME})
install(TARGETS qmweblog LIBRARY DESTINATION ${QM_PRIVATE_LIBDIR} COMPONENT runtime)

set(QM_MAN_DIR ${PROJECT_BINARY_DIR}/man)
# The ENVIRONMENT and FILES sections every page adds, written from the list
# of settings (platform/SettingKeys.h).
set(QM_MAN_SECTIONS ${QM_MAN_DIR}/sections.h2m)
if(NOT QM_SANITIZE)
  add_custom_command(OUTPUT ${QM_MAN_SECTIONS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_MAN_DIR}
    COMMAND qm_settings_doc --man > ${QM_MAN_SECTIONS}
    DEPENDS qm_settings_doc
    COMMENT "Manual pages' ENVIRONMENT and FILES"
    VERBATIM)
endif()
set(qm_man_pages "")
foreach(target IN LISTS QM_INSTALL_PROGRAMS)
  if(NOT TARGET ${target})
    continue()
  endif()
  # The run path is the install's in the build tree too: CMake would
  # otherwise give the build tree's programs an absolute one padded with
  # empty entries (each meaning "the current folder" to the dynamic loader)
  # to rewrite in place at install. In the build tree the service library
  # is then found where an install puts it, through a link to the one the
  # build makes.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/../${QM_PRIVATE_LIBDIR}"
                                             BUILD_WITH_INSTALL_RPATH ON)
  list(APPEND qm_library_links
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/../${QM_PRIVATE_LIBDIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:qmweblog>
            $<TARGET_FILE_DIR:${target}>/../${QM_PRIVATE_LIBDIR}/$<TARGET_FILE_NAME:qmweblog>)
  list(APPEND qm_linked_programs ${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()
  # The manual page is the program's own --help and --version, so the two
  # never disagree; the help's "Exit status" paragraph becomes the page's
  # EXIT STATUS section. Sanitizer builds are for tests and skip it.
  if(NOT QM_SANITIZE)
    add_custom_command(OUTPUT ${QM_MAN_DIR}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_MAN_DIR}
      COMMAND help2man --no-info --section=1 --name=${QM_SUMMARY_${target}} --include=${QM_MAN_SECTIONS}
              --output=${QM_MAN_DIR}/${program}.1 $<TARGET_FILE:${target}>
      COMMAND sed -i -e "s/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/" ${QM_MAN_DIR}/${program}.1
      COMMAND gzip -9nf ${QM_MAN_DIR}/${program}.1
      DEPENDS ${target} ${QM_MAN_SECTIONS}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND qm_man_pages ${QM_MAN_DIR}/${program}.1.gz)
  endif()
endforeach()
add_custom_target(qm_private_library_links ALL ${qm_library_links} VERBATIM)
add_dependencies(qm_private_library_links qmweblog)
foreach(target IN LISTS qm_linked_programs)
  add_dependencies(${target} qm_private_library_links)
endforeach()

# The desktop entry and its icon, for the windowed program.
set(QM_APP_ID ${QM_BRAND_APP_ID})
set(QM_DESKTOP_NAME ${QM_BRAND_DESKTOP_NAME})
set(QM_DESKTOP_GENERIC_NAME ${QM_BRAND_DESKTOP_GENERIC_NAME})
set(QM_DESKTOP_COMMENT ${QM_BRAND_DESKTOP_COMMENT})
set(QM_WINDOW_PROGRAM ${QM_WINDOW_TARGET})
set(QM_PRODUCT_NAME ${QM_BRAND_PRODUCT_NAME})
set(QM_MAKER_NAME ${QM_BRAND_MAKER_NAME})
set(QM_DESKTOP_FILE ${PROJECT_BINARY_DIR}/packaging/${QM_APP_ID}.desktop)
configure_file(${PROJECT_SOURCE_DIR}/packaging/desktop.in ${QM_DESKTOP_FILE} @ONLY)
# The AppStream metainfo that software centres list the program by.
set(QM_PACKAGE_VERSION ${PROJECT_VERSION})
string(TIMESTAMP QM_RELEASE_DATE "%Y-%m-%d" UTC)
set(QM_METAINFO_FILE ${PROJECT_BINARY_DIR}/packaging/${QM_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in ${QM_METAINFO_FILE} @ONLY)
# The icon: the brand's own PNGs when its folder has icons/hicolor/, else
# the skin's logo painted at every size by the skin's art tool.
set(QM_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QM_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(qm_icons "")
if(EXISTS ${QM_BRAND_DIR}/icons/hicolor)
  foreach(size IN LISTS QM_ICON_SIZES)
    configure_file(${QM_BRAND_DIR}/icons/hicolor/${size}x${size}/apps/icon.png
                   ${QM_ICON_DIR}/hicolor/${size}x${size}/apps/${QM_APP_ID}.png COPYONLY)
  endforeach()
elseif(TARGET qm_skinart AND NOT QM_SANITIZE)
  foreach(size IN LISTS QM_ICON_SIZES)
    list(APPEND qm_icons ${QM_ICON_DIR}/hicolor/${size}x${size}/apps/${QM_APP_ID}.png)
  endforeach()
  add_custom_command(OUTPUT ${qm_icons}
    COMMAND qm_skinart --icons ${QM_APP_ID} ${QM_ICON_DIR}
    DEPENDS qm_skinart
    COMMENT "Program icon in the hicolor sizes"
    VERBATIM)
endif()

# Licences and the package's change log, in the Debian places.
set(QM_PACKAGE_NAME ${QM_BRAND_PACKAGE_NAME})
set(QM_PACKAGE_VERSION ${PROJECT_VERSION})
set(QM_PACKAGE_CONTACT ${QM_BRAND_PACKAGE_CONTACT})
set(QM_MAKER_NAME ${QM_BRAND_MAKER_NAME})
set(QM_PRODUCT_NAME ${QM_BRAND_PRODUCT_NAME})
string(TIMESTAMP QM_COPYRIGHT_YEAR "%Y" UTC)
# The change log's date is the configuration's, in the Debian format.
string(TIMESTAMP QM_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QM_DOC_DIR ${PROJECT_BINARY_DIR}/packaging/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${QM_DOC_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${QM_DOC_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${QM_DOC_DIR}/changelog.gz
  COMMAND gzip -9nkf ${QM_DOC_DIR}/changelog
  DEPENDS ${QM_DOC_DIR}/changelog
  VERBATIM)

if(NOT QM_SANITIZE)
  add_custom_target(qm_install_files ALL DEPENDS ${qm_man_pages} ${qm_icons} ${QM_DOC_DIR}/changelog.gz)
  # Everything the install and the package take, and nothing else (the
  # package of another brand need not build the tests).
  set(qm_installables qmweblog qm_install_files)
  foreach(target IN LISTS QM_INSTALL_PROGRAMS)
    if(TARGET ${target})
      list(APPEND qm_installables ${target})
    endif()
  endforeach()
  add_custom_target(qm_installables DEPENDS ${qm_installables})
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  install(FILES ${qm_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  install(FILES ${QM_DOC_DIR}/copyright ${QM_DOC_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QM_PACKAGE_NAME} COMPONENT runtime)
  if(TARGET ${QM_WINDOW_TARGET})
    install(FILES ${QM_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT runtime)
    install(FILES ${QM_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT runtime)
    install(DIRECTORY ${QM_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons COMPONENT runtime)
  endif()
endif()

# The Debian package's control file and maintainer script, filled in here
# with the brand's names; tools/package.sh adds the dependencies
# dpkg-shlibdeps finds and builds the package from `cmake --install`.
# No ldconfig: the service library is private, found through the run path.
set(QM_PACKAGE_SUMMARY ${QM_BRAND_PACKAGE_SUMMARY})
set(QM_PRIVATE_FOLDER ${QM_BRAND_PRIVATE_FOLDER})
configure_file(${PROJECT_SOURCE_DIR}/packaging/control.in ${PROJECT_BINARY_DIR}/packaging/DEBIAN/control.in @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/postrm.in ${PROJECT_BINARY_DIR}/packaging/DEBIAN/postrm @ONLY)
