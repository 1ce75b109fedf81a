# The version a build shows, and whether it is a release. One version names
# one set of files:
#
# - A release: CHANGELOG.md dates a section for the version of project()
#   and lists nothing under [Unreleased]. Its bytes depend on the tree
#   alone (every time stamp is the section's date), and scripts/release.sh
#   records their sums in releases/VERSION.SHA256SUMS; once that file is
#   committed, a tree that builds other bytes under that version is refused.
# - A snapshot, at any other commit: scripts/release.sh names it
#   VERSION~snapshot.DATE.COMMIT before a release of VERSION (or
#   VERSION+snapshot.DATE.COMMIT after it), by the commit's date and its
#   first 12 hex digits, and writes it into the file VERSION of the tree it
#   builds, which its tarball carries, so that the tarball builds the same
#   snapshot without git.
# - Any other build of a checkout is VERSION~dev (or VERSION+dev), dated
#   "unreleased".
#
# Included by CMakeLists.txt after project(), or run by scripts/release.sh:
#   cmake -DSOURCE=DIR [-DSNAPSHOT=DATE.COMMIT -DSNAPSHOT_DATE=YYYY-MM-DD] -P cmake/version.cmake
# which prints "release VERSION DATE" or "snapshot VERSION DATE".
# Sets VELMODB_VERSION, VELMODB_RELEASE_DATE and VELMODB_RELEASED.
if(CMAKE_SCRIPT_MODE_FILE)
  set(velmo_tree "${SOURCE}")
  file(STRINGS "${velmo_tree}/CMakeLists.txt" velmo_line REGEX "^project\\(VelmoDB VERSION ")
  string(REGEX REPLACE "^project\\(VelmoDB VERSION ([0-9.]+) .*" "\\1" velmo_base "${velmo_line}")
else()
  set(velmo_tree "${PROJECT_SOURCE_DIR}")
  set(velmo_base "${PROJECT_VERSION}")
endif()

file(STRINGS "${velmo_tree}/CHANGELOG.md" velmo_changelog)
set(velmo_section "")
set(velmo_unreleased FALSE)
set(velmo_dated "")
string(REPLACE "." "\\." velmo_pattern "${velmo_base}")
foreach(velmo_text IN LISTS velmo_changelog)
  if(velmo_text MATCHES "^## ")
    set(velmo_section "${velmo_text}")
    if(velmo_text MATCHES "^## \\[${velmo_pattern}\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      set(velmo_dated "${CMAKE_MATCH_1}")
    endif()
  elseif(velmo_section MATCHES "^## \\[Unreleased\\]" AND velmo_text MATCHES "[^ \t]")
    set(velmo_unreleased TRUE)
  endif()
endforeach()
# After a release its version's section is dated: what follows it sorts after it.
if(velmo_dated)
  set(velmo_after "+")
else()
  set(velmo_after "~")
endif()

if(EXISTS "${velmo_tree}/VERSION")
  file(STRINGS "${velmo_tree}/VERSION" velmo_stamp)
  list(GET velmo_stamp 0 VELMODB_VERSION)
  list(GET velmo_stamp 1 VELMODB_RELEASE_DATE)
  set(VELMODB_RELEASED FALSE)
  if(NOT VELMODB_VERSION MATCHES "^${velmo_pattern}[~+]snapshot\\.")
    message(FATAL_ERROR "VERSION names ${VELMODB_VERSION}, not a snapshot of ${velmo_base}")
  endif()
elseif(velmo_dated AND NOT velmo_unreleased)
  set(VELMODB_VERSION "${velmo_base}")
  set(VELMODB_RELEASE_DATE "${velmo_dated}")
  set(VELMODB_RELEASED TRUE)
elseif(SNAPSHOT)
  set(VELMODB_VERSION "${velmo_base}${velmo_after}snapshot.${SNAPSHOT}")
  set(VELMODB_RELEASE_DATE "${SNAPSHOT_DATE}")
  set(VELMODB_RELEASED FALSE)
else()
  set(VELMODB_VERSION "${velmo_base}${velmo_after}dev")
  set(VELMODB_RELEASE_DATE "unreleased")
  set(VELMODB_RELEASED FALSE)
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  if(VELMODB_RELEASED)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "release ${VELMODB_VERSION} ${VELMODB_RELEASE_DATE}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "snapshot ${VELMODB_VERSION} ${VELMODB_RELEASE_DATE}")
  endif()
endif()
