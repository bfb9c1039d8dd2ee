# qm_skin_package(TARGET exe SOURCE_DIR dir [TYPE ZIPRES] [ID 138])
#
# Zips SOURCE_DIR at build time and links the archive into the executable
# through an assembler file with .incbin (fast, and keeps the stack
# non-executable); a generated source registers it with the kit's resource
# table under TYPE and ID.
set(QM_SKIN_PACKAGE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "templates of qm_skin_package")

function(qm_skin_package)
  cmake_parse_arguments(ARG "" "TARGET;SOURCE_DIR;TYPE;ID" "" ${ARGN})
  if(NOT ARG_TYPE)
    set(ARG_TYPE ZIPRES)
  endif()
  if(NOT ARG_ID)
    set(ARG_ID 138)
  endif()
  get_filename_component(src ${ARG_SOURCE_DIR} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_skin)
  set(zip ${out}/package.zip)
  set(symbol qm_res_${ARG_TARGET}_${ARG_ID})
  string(MAKE_C_IDENTIFIER ${symbol} symbol)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${src}/*)
  # The archive holds the folder's contents, not the folder itself.
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${CMAKE_COMMAND} -E remove -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${src} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip .
    DEPENDS ${inputs}
    COMMENT "Packing skin ${ARG_SOURCE_DIR}"
    VERBATIM)
  set(ZIP_PATH ${zip})
  set(SYMBOL ${symbol})
  set(RES_TYPE ${ARG_TYPE})
  set(RES_ID ${ARG_ID})
  configure_file(${QM_SKIN_PACKAGE_TEMPLATES}/SkinPackage.S.in ${out}/package.S @ONLY)
  configure_file(${QM_SKIN_PACKAGE_TEMPLATES}/SkinRegister.cpp.in ${out}/register.cpp @ONLY)
  set_source_files_properties(${out}/package.S PROPERTIES OBJECT_DEPENDS ${zip} LANGUAGE ASM)
  target_sources(${ARG_TARGET} PRIVATE ${out}/package.S ${out}/register.cpp ${zip})
endfunction()
