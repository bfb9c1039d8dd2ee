# docs/settings.md is what qm_settings_doc --markdown writes from
# platform/SettingKeys.h: a key added, changed or removed there without the
# page written again fails here.
# Usage: cmake -DPROGRAM=qm_settings_doc -DDOC=docs/settings.md -P CheckSettingsDoc.cmake
execute_process(COMMAND ${PROGRAM} --markdown OUTPUT_VARIABLE generated RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --markdown failed: ${result}")
endif()
file(READ ${DOC} committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${DOC} is not current; write it again:\n  ${PROGRAM} --markdown > ${DOC}")
endif()
message(STATUS "${DOC} is current")
