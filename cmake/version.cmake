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
# - A build of a git checkout is the release only where its tree is the
#   release's: the changelog says so, nothing tracked is changed, and, once
#   releases/VERSION.SHA256SUMS or the tag vVERSION is committed, its tree
#   is the one they were made at (releases/ aside). Otherwise it is the
#   snapshot release.sh would make of its commit, +dirty where tracked
#   files are changed, dated as the commit: no build time or folder enters
#   it, and a rebuild after a commit or an edit reconfigures.
# - Any other build (a checkout without git) is VERSION~dev (or
#   VERSION+dev), dated "unreleased".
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
elseif(NOT CMAKE_SCRIPT_MODE_FILE AND EXISTS "${velmo_tree}/.git")
  find_program(VELMO_GIT git)
  function(velmo_git out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${VELMO_GIT} -C "${velmo_tree}" ${ARGN}
                    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      set(text "")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  if(VELMO_GIT)
    velmo_git(velmo_commit rev-parse HEAD)
  endif()
  if(NOT velmo_commit)
    set(VELMODB_VERSION "${velmo_base}${velmo_after}dev")
    set(VELMODB_RELEASE_DATE "unreleased")
    set(VELMODB_RELEASED FALSE)
  else()
    velmo_git(velmo_day log -1 --date=format-local:%Y-%m-%d --format=%cd)
    set(velmo_outside . ":(exclude)releases")
    execute_process(COMMAND ${VELMO_GIT} -C "${velmo_tree}" diff --quiet HEAD -- ${velmo_outside}
                    RESULT_VARIABLE velmo_changed OUTPUT_QUIET ERROR_QUIET)
    set(VELMODB_RELEASED FALSE)
    if(velmo_dated AND NOT velmo_unreleased AND velmo_changed EQUAL 0)
      set(VELMODB_RELEASED TRUE)
      set(velmo_recorded "")
      if(EXISTS "${velmo_tree}/releases/${velmo_base}.SHA256SUMS")
        velmo_git(velmo_recorded log --diff-filter=A --format=%H -1 -- "releases/${velmo_base}.SHA256SUMS")
        if(NOT velmo_recorded)
          set(VELMODB_RELEASED FALSE)  # a shallow clone: its record's commit cannot be told
        endif()
      endif()
      velmo_git(velmo_tagged rev-parse --verify -q "refs/tags/v${velmo_base}^{commit}")
      foreach(velmo_made IN LISTS velmo_recorded velmo_tagged)
        execute_process(COMMAND ${VELMO_GIT} -C "${velmo_tree}" diff --quiet ${velmo_made} HEAD -- ${velmo_outside}
                        RESULT_VARIABLE velmo_other OUTPUT_QUIET ERROR_QUIET)
        if(NOT velmo_other EQUAL 0)
          set(VELMODB_RELEASED FALSE)
        endif()
      endforeach()
    endif()
    if(VELMODB_RELEASED)
      set(VELMODB_VERSION "${velmo_base}")
      set(VELMODB_RELEASE_DATE "${velmo_dated}")
    else()
      string(REPLACE "-" "" velmo_stamp "${velmo_day}")
      string(SUBSTRING "${velmo_commit}" 0 12 velmo_short)
      set(VELMODB_VERSION "${velmo_base}${velmo_after}snapshot.${velmo_stamp}.${velmo_short}")
      if(NOT velmo_changed EQUAL 0)
        string(APPEND VELMODB_VERSION "+dirty")
      endif()
      set(VELMODB_RELEASE_DATE "${velmo_day}")
    endif()
    # A commit, a checkout, a tag or an edit of a tracked file changes what
    # the build is.
    velmo_git(velmo_head_log rev-parse --path-format=absolute --git-path logs/HEAD)
    velmo_git(velmo_index rev-parse --path-format=absolute --git-path index)
    velmo_git(velmo_refs rev-parse --path-format=absolute --git-path packed-refs)
    velmo_git(velmo_files ls-files)
    string(REPLACE "\n" ";" velmo_files "${velmo_files}")
    list(TRANSFORM velmo_files PREPEND "${velmo_tree}/")
    foreach(velmo_watched IN LISTS velmo_head_log velmo_index velmo_refs velmo_files)
      if(EXISTS "${velmo_watched}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${velmo_watched}")
      endif()
    endforeach()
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

# The copyright --version and the Windows resources show: LICENSE's.
file(STRINGS "${velmo_tree}/LICENSE" VELMODB_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)

if(CMAKE_SCRIPT_MODE_FILE)
  if(VELMODB_RELEASED)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "release ${VELMODB_VERSION} ${VELMODB_RELEASE_DATE}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "snapshot ${VELMODB_VERSION} ${VELMODB_RELEASE_DATE}")
  endif()
endif()
