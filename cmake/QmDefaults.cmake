# Compiler settings shared by every target of our own.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# QM_SANITIZE: "" (none), "address" (ASan + UBSan) or "thread" (TSan).
set(QM_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")
if(QM_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QM_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT QM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QM_SANITIZE must be empty, address or thread")
endif()

# Debian's hardening build flags (what dpkg-buildflags gives with
# hardening=+all; PIE is the compiler's default) on every program and
# library of ours. Sanitizer builds are for tests and keep their own
# instrumentation; fortify needs the optimiser.
if(QM_SANITIZE STREQUAL "")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_compile_definitions("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# Warnings are errors in our own code; third-party sources compiled into a
# target opt out per file. Every program and shared library is checked when
# it is linked: no empty or relative run path entry (tools/check-runpath.sh).
function(qm_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND bash ${PROJECT_SOURCE_DIR}/tools/check-runpath.sh --link $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
  if(QM_SANITIZE)
    # GCC's flow analysis gives false "maybe uninitialized" alarms inside the
    # standard library once sanitizer instrumentation is on.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A static library named qm_<name> from the sources of one folder, with that
# folder's parent as include root ("config/CConfigure.h", "platform/Registry.h").
function(qm_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(qm_${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_INCLUDE_ROOT)
    get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  target_include_directories(qm_${name} PUBLIC ${ARG_INCLUDE_ROOT})
  target_link_libraries(qm_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  qm_target_defaults(qm_${name})
endfunction()

# The version note every program carries (see platform/FileVersion.h).
set(QM_VERSION_NOTE_SOURCE ${PROJECT_BINARY_DIR}/generated/VersionNote.cpp)
string(LENGTH "${QM_BRAND_VERSION_NOTE_NAME}" qm_note_length)
math(EXPR QM_NOTE_NAME_SIZE "${qm_note_length} + 1")
math(EXPR QM_NOTE_NAME_PADDED "(${QM_NOTE_NAME_SIZE} + 3) / 4 * 4")
configure_file(${PROJECT_SOURCE_DIR}/platform/VersionNote.cpp.in ${QM_VERSION_NOTE_SOURCE} @ONLY)

# An executable of ours: thin, carries the version note.
function(qm_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${QM_VERSION_NOTE_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -rdynamic)
  qm_target_defaults(${name})
endfunction()

# A GoogleTest program registered with CTest as one test. Tests that need a
# display or a server say so with LABELS.
function(qm_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${QM_VERSION_NOTE_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qm_testsupport GTest::gtest GTest::gtest_main)
  qm_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()
