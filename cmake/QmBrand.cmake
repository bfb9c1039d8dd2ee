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

qm_brand_require(product_name product_short_name maker_name package_name package_contact package_summary app_id desktop_name
                 desktop_generic_name desktop_comment private_folder machine_marker_key version_note_name
                 process_name download_url extra_download_url service_list_url service_fallback_url location_url
                 collect_url alert_url analytics_property_id site_name site_net_name skin_folder)

# Values land in C++ string literals and XML attributes: a quote, a
# backslash where not meant, a line break or markup would break them.
foreach(key PRODUCT_NAME PRODUCT_SHORT_NAME MAKER_NAME PRIVATE_FOLDER PROCESS_NAME DOWNLOAD_URL EXTRA_DOWNLOAD_URL SERVICE_LIST_URL
            SERVICE_FALLBACK_URL LOCATION_URL COLLECT_URL ALERT_URL ANALYTICS_PROPERTY_ID SITE_NAME SITE_NET_NAME
            SERVICE_NAME_6 SERVICE_NAME_105 VERSION_NOTE_NAME)
  if("${QM_BRAND_${key}}" MATCHES "[\"\\<>&{}@]")
    message(FATAL_ERROR "${QM_BRAND_PATH}: the value of ${key} holds a character it may not (\" \\ < > & { } @)")
  endif()
endforeach()
# A registry key path: its backslashes are meant (Brand.h escapes them), a quote is not.
if("${QM_BRAND_MACHINE_MARKER_KEY}" MATCHES "[\"<>&{}@]")
  message(FATAL_ERROR "${QM_BRAND_PATH}: the value of MACHINE_MARKER_KEY holds a character it may not (\" < > & { } @)")
endif()
if(NOT QM_BRAND_PRIVATE_FOLDER MATCHES "^[a-z0-9][a-z0-9._-]*$")
  message(FATAL_ERROR "${QM_BRAND_PATH}: private_folder must be a lower-case folder name")
endif()
# The registry key is written with backslashes; doubled for a C++ literal.
string(REPLACE "\\" "\\\\" QM_BRAND_MACHINE_MARKER_KEY_C "${QM_BRAND_MACHINE_MARKER_KEY}")

# The product installer's two default addresses, for the built-in
# configuration and the skin's: the primary one passes the CDN address test,
# the second is a service address.
set(QM_DOWNLOAD_URL "${QM_BRAND_DOWNLOAD_URL}")
set(QM_EXTRA_DOWNLOAD_URL "${QM_BRAND_EXTRA_DOWNLOAD_URL}")

# The header the code reads the identity from, "brand/Brand.h".
configure_file(${PROJECT_SOURCE_DIR}/cmake/Brand.h.in ${PROJECT_BINARY_DIR}/generated/brand/Brand.h @ONLY)
add_library(qm_brand INTERFACE)
target_include_directories(qm_brand INTERFACE ${PROJECT_BINARY_DIR}/generated)
