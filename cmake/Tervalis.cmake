# Shared build rules: one static library per subsystem folder, one test executable per library.

set(TERVALIS_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TERVALIS_WERROR)
  list(APPEND TERVALIS_WARNINGS -Werror)
endif()

# Automatic moc learns of its inputs from a depfile written by its last run, so a header that the glob finds later
# is never scanned and its Q_OBJECT never compiled. When the globbed list changes, drop the moc step's stamp so
# that it runs again.
function(tervalis_track_sources target sources)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.sources")
  string(REPLACE ";" "\n" content "${sources}")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# Unity builds: a library's sources compile in a few large units, so the Qt headers are parsed once per batch
# instead of once per source. File-local names must therefore be unique within a library.
option(TERVALIS_UNITY "Compile each library and test executable in batches of sources" ON)
set(TERVALIS_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
function(tervalis_unity target)
  if(TERVALIS_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TERVALIS_UNITY_BATCH})
  endif()
endfunction()

# Adds each listed folder that already holds a CMakeLists.txt, so subsystems join the build as they arrive.
function(tervalis_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tervalis_library(<target> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [PCH ...])
# Sources are the folder's .cpp files (and subfolders named in SUBDIRS); headers are included as "Folder/Unit.h"
# relative to the repository root.
function(tervalis_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS;PCH;SUBDIRS;EXTRA_SOURCES" ${ARGN})
  set(globs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND globs "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${target} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  tervalis_track_sources(${target} "${sources}")
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${target} PRIVATE ${TERVALIS_WARNINGS})
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_BYTEARRAY)
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
  tervalis_unity(${target})
endfunction()

# The embedded database engine's lock folder for every test: in the build tree, so it outlives each test process and
# no other user's shared folder is touched.
set(TERVALIS_FIREBIRD_LOCK "${CMAKE_BINARY_DIR}/firebird-lock")
file(MAKE_DIRECTORY "${TERVALIS_FIREBIRD_LOCK}")
# What every test process starts with (headless, one locale whatever the machine's, the lock folder above).
set(TERVALIS_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;FIREBIRD_LOCK=${TERVALIS_FIREBIRD_LOCK}")

# tervalis_tests(<target> LIBS ... [GUI_ONLY]): one GoogleTest executable from the folder's .cpp files, run under a
# QApplication, or a QGuiApplication with GUI_ONLY (for libraries that must work without widgets).
# Each case becomes its own CTest test, listed when CTest runs (not at build time).
function(tervalis_tests target)
  cmake_parse_arguments(ARG "GUI_ONLY" "" "LIBS;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${target} ${sources})
  tervalis_track_sources(${target} "${sources}")
  if(ARG_GUI_ONLY)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} testsupport_gui)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} testsupport)
  endif()
  target_compile_options(${target} PRIVATE ${TERVALIS_WARNINGS})
  target_compile_definitions(${target} PRIVATE TERVALIS_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
  tervalis_unity(${target})
  # Listing a program's cases starts a Qt application: on a busy machine that may take longer than the 5 seconds
  # CMake allows by default. A table's case is named by its name generator alone: the parameter's value printed
  # after it may be a struct's raw bytes (addresses among them), which would give the case another name in each run.
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 600
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${target}."
    NO_PRETTY_VALUES TRUE
  )
  # The environment is set once the cases are listed, from a file of our own: passed through gtest_discover_tests,
  # the list is split on its way and each case gets only its first variable. The same file checks the cases' names.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${env_file}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${TERVALIS_TEST_ENVIRONMENT}]==])\n"
    "endif()\n"
    "set(TERVALIS_NAMES_PROGRAM [==[${target}]==])\n"
    "set(TERVALIS_NAMES_CMAKE [==[${CMAKE_COMMAND}]==])\n"
    "set(TERVALIS_NAMES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_unstable_names.txt]==])\n"
    "set(TERVALIS_NAMES_SCRIPT [==[${PROJECT_SOURCE_DIR}/cmake/CaseNames.cmake]==])\n"
    "include(\${TERVALIS_NAMES_SCRIPT})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
  set_property(GLOBAL APPEND PROPERTY TERVALIS_TEST_PROGRAMS ${target})
endfunction()
