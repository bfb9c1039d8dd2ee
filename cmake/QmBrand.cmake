# Reads the brand file: the product's identity in one place.
#
#   QM_BRAND       a folder of brands/ (default: brevio)
#   QM_BRAND_FILE  or a brand file anywhere (wins over QM_BRAND)
#
# Every "key = value" line becomes QM_BRAND_<KEY> (upper case), e.g.
# product_name -> QM_BRAND_PRODUCT_NAME. A key the build needs and the file
# lacks stops the configuration with its name.
set(QM_BRAND "brevio" CACHE STRING "brand folder below brands/")
set(QM_BRAND_FILE "" CACHE FILEPATH "brand file (overrides QM_BRAND)")
if(QM_BRAND_FILE)
  set(QM_BRAND_PATH ${QM_BRAND_FILE})
else()
  set(QM_BRAND_PATH ${PROJECT_SOURCE_DIR}/brands/${QM_BRAND}/brand.conf)
endif()
if(NOT EXISTS ${QM_BRAND_PATH})
  message(FATAL_ERROR "brand file not found: ${QM_BRAND_PATH}")
endif()
get_filename_component(QM_BRAND_DIR ${QM_BRAND_PATH} DIRECTORY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QM_BRAND_PATH})

file(STRINGS ${QM_BRAND_PATH} qm_brand_lines ENCODING UTF-8)
foreach(line IN LISTS qm_brand_lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([a-z0-9_]+)[ \t]*=[ \t]*(.*[^ \t])?[ \t]*$")
    message(FATAL_ERROR "${QM_BRAND_PATH}: not a \"key = value\" line: ${line}")
  endif()
  string(TOUPPER "${CMAKE_MATCH_1}" key)
  set(QM_BRAND_${key} "${CMAKE_MATCH_2}")
endforeach()

function(qm_brand_require)
  foreach(key IN LISTS ARGN)
    string(TOUPPER "${key}" upper)
    if(NOT DEFINED QM_BRAND_${upper} OR "${QM_BRAND_${upper}}" STREQUAL "")
      message(FATAL_ERROR "${QM_BRAND_PATH}: \"${key}\" is missing")
    endif()
  endforeach()
endfunction()

qm_brand_require(product_name maker_name package_name package_contact package_summary app_id desktop_name
                 desktop_generic_name desktop_comment)
