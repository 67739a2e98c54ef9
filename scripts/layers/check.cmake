# Holds the layers of docs/ARCHITECTURE.md: fails when a file includes a
# header of a higher layer than its own (or of a program not its own), or
# when code outside platform/ touches the file system or processes directly.
#
#   cmake -DSOURCE_DIR=<tree> -P check.cmake
#
# With -DEXPECT=<file> it checks itself instead: the findings in <tree> must
# be exactly the lines of <file> (see fixture/).

# ---- The table: folder (or file-name prefix) -> layer ------------------------
# The longest entry that begins a file's path (relative to the source tree)
# gives the file's layer. A new folder gets one line here; a program's small
# library for other programs is listed by its folder or file-name prefix in
# layer 4, e.g. "drusk/shared=4", so that it never includes its program's
# own code.
set(layer_table
  "platform/core=0"
  "platform/ini=1" "platform/ui=1" "platform/icons=1" "platform/instance=1"
  "platform/host=2" "platform/desktop=2"
  "testsupport=2"
  "testsupport/editor=4"
  "common=3" "catalogue=3" "commandlist=3"
  "drusk/shared=4" "qorrin/shared=4" "tamrel/shared=4"
  "drusk=5" "qorrin=5" "velmot=5" "fennox=5" "tamrel=5" "wendry=5" "launcher=5"
  "bench=6"
)
# The check's own test adds rows for its fixture.
list(APPEND layer_table ${EXTRA_TABLE})
set(layer_name_0 "core")
set(layer_name_1 "ini, ui, icons, instance")
set(layer_name_2 "host, desktop")
set(layer_name_3 "shared libraries")
set(layer_name_4 "program libraries")
set(layer_name_5 "programs")
set(layer_name_6 "benchmarks")
# Layers whose members may include each other; in every other layer an entry
# includes only itself and lower layers.
set(open_layers 3 4)
# Top-level folders that hold no code of the suite (tooling, this check's own
# fixture, documents, sample host files).
set(ignored_folders scripts docs examples)
# Only platform/ touches files and processes. Tests, fuzz targets, benchmarks
# and the test support build their fixtures with Qt's file classes, so they
# may too (they never ship in a program).
set(fs_allowed_regex "^(platform/|testsupport/|bench/)|/(tests|fuzz)/")

# What "touching the file system or processes" is: Qt's file, settings and
# process classes, the C++ and C streams, and the POSIX calls.
set(fs_classes "QFile|QDir|QFileInfo|QDirIterator|QProcess|QProcessEnvironment|QSaveFile|QLockFile|QTemporaryFile|QTemporaryDir|QSettings|QFileSystemWatcher|QStorageInfo|QStandardPaths|fstream|ofstream|ifstream|filebuf|filesystem")
set(fs_calls "open|openat|creat|fopen|freopen|popen|opendir|unlink|rmdir|mkdir|fork|vfork|execv|execvp|execve|execl|execlp|posix_spawn|posix_spawnp|system")
set(fs_headers "fstream|filesystem|fcntl\\.h|unistd\\.h|dirent\\.h|spawn\\.h|sys/stat\\.h|sys/file\\.h|sys/wait\\.h|stdio\\.h|cstdio")

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<file>] -P check.cmake")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The table entry of a relative path: sets <out>_entry and <out>_layer
# (both empty when no entry matches).
function(entry_of path out)
  set(best "")
  set(best_layer "")
  foreach(row IN LISTS layer_table)
    string(REPLACE "=" ";" pair "${row}")
    list(GET pair 0 key)
    list(GET pair 1 layer)
    string(LENGTH "${key}" key_length)
    string(LENGTH "${best}" best_length)
    string(LENGTH "${path}" path_length)
    if(key_length GREATER best_length AND NOT key_length GREATER path_length)
      string(SUBSTRING "${path}" 0 ${key_length} head)
      string(SUBSTRING "${path}/" ${key_length} 1 next)
      # A folder entry matches at a "/", a file-name prefix anywhere.
      if(head STREQUAL key AND (next STREQUAL "/" OR NOT IS_DIRECTORY "${SOURCE_DIR}/${key}"))
        set(best "${key}")
        set(best_layer "${layer}")
      endif()
    endif()
  endforeach()
  set(${out}_entry "${best}" PARENT_SCOPE)
  set(${out}_layer "${best_layer}" PARENT_SCOPE)
endfunction()

set(findings "")
macro(finding text)
  list(APPEND findings "${text}")
endmacro()

# Every C++ file of the tree, outside build folders and ignored folders.
file(GLOB top_entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(files "")
foreach(top IN LISTS top_entries)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}" OR top MATCHES "^\\." OR top IN_LIST ignored_folders
     OR EXISTS "${SOURCE_DIR}/${top}/CMakeCache.txt" OR EXISTS "${SOURCE_DIR}/${top}/CMakeFiles")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.hpp"
    "${SOURCE_DIR}/${top}/*.cpp" "${SOURCE_DIR}/${top}/*.cc")
  list(APPEND files ${found})
endforeach()
list(SORT files)

foreach(file IN LISTS files)
  entry_of("${file}" own)
  if(own_entry STREQUAL "")
    finding("${file}: in no layer (add its folder to the table in scripts/layers/check.cmake)")
    continue()
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  set(is_test OFF)
  if(file MATCHES "/(tests|fuzz)/")
    set(is_test ON)
  endif()
  set(fs_allowed OFF)
  if(file MATCHES "${fs_allowed_regex}")
    set(fs_allowed ON)
  endif()

  # Includes: a quoted one is found beside the file, else from the tree's root.
  file(STRINGS "${SOURCE_DIR}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS include_lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    if(NOT fs_allowed AND line MATCHES "<((Qt[A-Za-z]+/)?(${fs_classes})|${fs_headers})>")
      finding("${file}: includes <${header}>: only platform/ touches files and processes")
      continue()
    endif()
    set(target "")
    if(line MATCHES "\"" AND EXISTS "${SOURCE_DIR}/${folder}/${header}")
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/${header}")
    elseif(EXISTS "${SOURCE_DIR}/${header}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${header}")
      set(target "${header}")
    endif()
    if(target STREQUAL "")
      continue() # a system or library header
    endif()
    entry_of("${target}" inc)
    if(inc_entry STREQUAL own_entry)
      continue()
    endif()
    # Tests may use the test support at any layer (the editors' harness
    # stands on common/).
    if(is_test AND inc_entry MATCHES "^testsupport(/|$)")
      continue()
    endif()
    if(inc_entry STREQUAL "")
      finding("${file}: includes ${target}, which is in no layer")
    elseif(inc_layer GREATER own_layer)
      finding("${file}: includes ${target}, of layer ${inc_layer} (${layer_name_${inc_layer}}), above ${own_entry}'s layer ${own_layer} (${layer_name_${own_layer}})")
    elseif(inc_layer EQUAL own_layer AND NOT own_layer IN_LIST open_layers)
      finding("${file}: includes ${target}: ${inc_entry} is beside ${own_entry} in layer ${own_layer} (${layer_name_${own_layer}}), not below it")
    endif()
  endforeach()

  # Files and processes: code without comments, strings and character literals.
  if(NOT fs_allowed)
    file(READ "${SOURCE_DIR}/${file}" code)
    string(REGEX REPLACE "(^|\n)[ \t]*#[ \t]*include[^\n]*" "\\1" code "${code}")
    string(REGEX REPLACE "'(\\\\.|[^'\\\\\n])'" "' '" code "${code}")
    string(REGEX REPLACE "\"(\\\\.|[^\"\\\\\n])*\"" "\"\"" code "${code}")
    string(REGEX REPLACE "//[^\n]*" "" code "${code}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${code}")
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(${fs_classes})([^A-Za-z0-9_]|$)" used "${code}")
    # A call, not a member: "open(" or "::open(", never "file.open(".
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_.>])(::)?(${fs_calls})[ \t]*\\(" called "${code}")
    set(names "")
    foreach(hit IN LISTS used called)
      string(REGEX MATCH "[A-Za-z_]+" name "${hit}")
      if(hit MATCHES "::${name}[ \t]*\\($")
        set(name "::${name}")
      endif()
      list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
      finding("${file}: uses ${name}: only platform/ touches files and processes")
    endforeach()
  endif()
endforeach()

if(DEFINED EXPECT)
  file(STRINGS "${EXPECT}" expected)
  list(SORT expected)
  list(SORT findings)
  if(NOT expected STREQUAL findings)
    list(JOIN expected "\n  " expected_text)
    list(JOIN findings "\n  " findings_text)
    message(FATAL_ERROR "The layer check found\n  ${findings_text}\nbut should have found\n  ${expected_text}")
  endif()
  list(LENGTH findings count)
  message(STATUS "The layer check finds all ${count} planted faults and nothing else.")
  return()
endif()

if(findings)
  list(LENGTH findings count)
  list(JOIN findings "\n" text)
  message("${text}")
  message(FATAL_ERROR "${count} layer fault(s); the layers are in docs/ARCHITECTURE.md")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep their layers.")
