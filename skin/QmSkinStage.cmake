# qm_stage_skin(<out-var>)
#
# Copies the skin package sources (the brand's skin folder) into
# <build>/skin_package at configure time. Texts name the product through the
# brand file: every XML file and ".in" template has @QM_PRODUCT_NAME@,
# @QM_PRODUCT_SHORT_NAME@, @QM_MAKER_NAME@ and @QM_PROCESS_NAME@ filled in,
# and configure/configure.xml (from its template) the two download addresses
# QM_DOWNLOAD_URL and QM_EXTRA_DOWNLOAD_URL. So the staged package holds the
# final texts; nothing that reads it sees a placeholder. The staged folder is
# what gets zipped into the program:
#
#   include(${PROJECT_SOURCE_DIR}/skin/QmSkinStage.cmake)
#   qm_stage_skin(skin_dir)
#   qm_skin_package(TARGET installer SOURCE_DIR ${skin_dir})
#
# Every source file is a configure dependency, so editing or adding a skin file
# re-stages it on the next build; files that disappeared from the sources are
# removed from the staged folder. Build notes (README, CMake files) stay out.
function(qm_stage_skin out_var)
  set(src ${PROJECT_SOURCE_DIR}/${QM_BRAND_SKIN_FOLDER})
  set(dst ${PROJECT_BINARY_DIR}/skin_package)
  set(${out_var} ${dst} PARENT_SCOPE)
  get_property(done GLOBAL PROPERTY QM_SKIN_STAGED)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY QM_SKIN_STAGED TRUE)

  if(NOT DEFINED QM_DOWNLOAD_URL OR NOT DEFINED QM_EXTRA_DOWNLOAD_URL)
    message(FATAL_ERROR "qm_stage_skin: QM_DOWNLOAD_URL and QM_EXTRA_DOWNLOAD_URL are not defined yet")
  endif()
  set(QM_PRODUCT_NAME "${QM_BRAND_PRODUCT_NAME}")
  set(QM_PRODUCT_SHORT_NAME "${QM_BRAND_PRODUCT_SHORT_NAME}")
  set(QM_MAKER_NAME "${QM_BRAND_MAKER_NAME}")
  set(QM_PROCESS_NAME "${QM_BRAND_PROCESS_NAME}")
  # The values land inside XML attribute values (the brand's names are
  # checked free of markup when the brand file is read).
  foreach(var QM_DOWNLOAD_URL QM_EXTRA_DOWNLOAD_URL)
    set(v "${${var}}")
    string(REPLACE "&" "&amp;" v "${v}")
    string(REPLACE "<" "&lt;" v "${v}")
    string(REPLACE ">" "&gt;" v "${v}")
    string(REPLACE "\"" "&quot;" v "${v}")
    set(${var} "${v}")
  endforeach()

  file(GLOB_RECURSE sources RELATIVE ${src} CONFIGURE_DEPENDS ${src}/*)
  set(staged "")
  foreach(f IN LISTS sources)
    if(f MATCHES "(^|/)(README\\.md|CMakeLists\\.txt)$" OR f MATCHES "\\.cmake$")
      continue()
    endif()
    if(f MATCHES "\\.in$")
      string(REGEX REPLACE "\\.in$" "" out "${f}")
      configure_file(${src}/${f} ${dst}/${out} @ONLY)
    elseif(f MATCHES "\\.xml$")
      set(out "${f}")
      configure_file(${src}/${f} ${dst}/${out} @ONLY)
    else()
      set(out "${f}")
      configure_file(${src}/${f} ${dst}/${out} COPYONLY)
    endif()
    list(APPEND staged "${out}")
  endforeach()

  file(GLOB_RECURSE present RELATIVE ${dst} ${dst}/*)
  foreach(f IN LISTS present)
    if(NOT f IN_LIST staged)
      file(REMOVE ${dst}/${f})
    endif()
  endforeach()
endfunction()
