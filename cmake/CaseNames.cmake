# A test's CTest name must be the same in every build and every run, or `ctest --rerun-failed` and the timings CTest
# keeps lose it. A table's case is named by its name generator: a name holding what gtest prints of the parameter
# (a struct's raw bytes, addresses among them; spaces, quotes) or only the case's position in the table breaks that.
#
# Included by CTest once a program's cases are listed (the includer sets the TERVALIS_NAMES_* variables): a name that
# breaks the rule adds the failing test <program>.CaseNamesAreStable, which runs this file as a script to list them.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${TERVALIS_NAMES_FILE}" names)
  message(FATAL_ERROR
    "Cases whose name is not stable from build to build; give their table a name generator that names each case "
    "after what it tests, in letters, digits and underscores:\n${names}")
endif()

set(tervalis_names_bad "")
foreach(tervalis_name IN LISTS ${TERVALIS_NAMES_PROGRAM}_TESTS)
  if(NOT tervalis_name MATCHES "^[A-Za-z0-9_./:<>,]+$" OR tervalis_name MATCHES "/[0-9]+$")
    string(APPEND tervalis_names_bad "  ${tervalis_name}\n")
  endif()
endforeach()
if(tervalis_names_bad)
  file(WRITE "${TERVALIS_NAMES_FILE}" "${tervalis_names_bad}")
  add_test("${TERVALIS_NAMES_PROGRAM}.CaseNamesAreStable"
    "${TERVALIS_NAMES_CMAKE}" "-DTERVALIS_NAMES_FILE=${TERVALIS_NAMES_FILE}" -P "${TERVALIS_NAMES_SCRIPT}")
else()
  file(REMOVE "${TERVALIS_NAMES_FILE}")
endif()
