# Build rules every library, program and test binary of the tree takes, so
# that the cost of a build per line of code stays low as the tree grows. They
# are applied to every target once the whole tree is read: a new library or
# test binary inherits them without a line of its own.

option(RT_UNITY_BUILD "Compile each target's sources in batches (one translation unit per batch)" ON)
set(RT_UNITY_BATCH_BYTES 90000 CACHE STRING
    "Source bytes per unity batch: larger batches build faster from scratch, smaller ones rebuild faster after one change")

# Debug information: line tables only. Sanitizer reports and backtraces keep
# their file:line; objects, archives and links shrink several times.
add_compile_options($<$<CONFIG:Debug>:-g1>)

# A fast linker when the toolchain has one: the test binaries' links are the
# critical path of a one-file change. The compiler looks for it on the path,
# as this check does (a test link here would cost each configure seconds).
foreach(linker IN ITEMS lld mold)
  find_program(RT_LINKER_${linker} NAMES ld.${linker} ${linker})
  if(RT_LINKER_${linker} AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# Debug programs are linked at a fixed address: the sanitizers' metadata
# gives a test binary about a million pointers, which a position-independent
# program would carry as run-time relocations (a third of its size and of its
# link time). Release programs stay position independent.
add_link_options("$<$<AND:$<CONFIG:Debug>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-no-pie>")

# The compiler cache, with the paths under the source root hashed relative to
# it: a build in a fresh clone elsewhere (CI) hits what a build in another
# folder left. Precompiled headers need the sloppiness below. Every unit
# that takes a precompiled header hashes it (up to 200 MB) to look itself up:
# the inode cache keeps that hash between compiler runs, so a build hashes
# each header once rather than once per unit (a cache hit drops from about
# two seconds to a tenth). Depend mode takes a missed unit's includes from the
# compiler's own -MD list instead of running the preprocessor once more: a
# build from an empty cache costs 14 % less processor time.
find_program(RT_CCACHE ccache)
find_program(RT_ENV env)
if(RT_CCACHE AND RT_ENV)
  set(_rt_launcher ${RT_ENV} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=true CCACHE_DEPEND=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${RT_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_rt_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_rt_launcher})
endif()

# Thin archives: a static library lists its objects rather than copying
# them (hundreds of megabytes with the sanitizers), and its index is written
# in the same step.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcsT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qsT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()

# Unity batches. CMake's own UNITY_BUILD writes absolute paths into its batch
# files, which makes every clone's batches miss the compiler cache; these
# batches include their sources by paths relative to the source root instead.
# Sources are batched in their listed order (neighbours share most headers) up
# to RT_UNITY_BATCH_BYTES, never across two folders (a folder's sources were
# written to share one translation unit, another folder's may clash with
# them); a source marked SKIP_UNITY_BUILD_INCLUSION is compiled alone. A
# batch is rewritten only when its list changes.
macro(_rt_unity_flush)
  list(LENGTH batch members)
  if(members EQUAL 1)
    list(APPEND kept ${batch})
  elseif(members GREATER 1)
    math(EXPR count "${count} + 1")
    set(content "// Generated: one translation unit for these sources.\n")
    foreach(member IN LISTS batch)
      cmake_path(RELATIVE_PATH member BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
      string(APPEND content "#include \"${member}\"\n")
    endforeach()
    set(unity ${binary_dir}/unity/${target}_${count}.cpp)
    file(CONFIGURE OUTPUT ${unity} CONTENT "${content}" @ONLY)
    list(APPEND batches ${unity})
  endif()
  set(batch "")
  set(batch_bytes 0)
endmacro()

function(rt_unity_batches target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  # A target may take batches of its own size (RT_UNITY_BATCH_BYTES property).
  get_target_property(batch_limit ${target} RT_UNITY_BATCH_BYTES)
  if(NOT batch_limit)
    set(batch_limit ${RT_UNITY_BATCH_BYTES})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(kept "")
  set(batches "")
  set(batch "")
  set(batch_bytes 0)
  set(batch_folder "")
  set(count 0)
  foreach(source IN LISTS sources)
    set(path "")
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE inside)
      if(skip OR NOT inside)
        set(path "")
      endif()
    endif()
    if(NOT path)
      list(APPEND kept ${source})
      continue()
    endif()
    file(SIZE ${path} bytes)
    math(EXPR total "${batch_bytes} + ${bytes}")
    cmake_path(GET path PARENT_PATH folder)
    if(batch AND (total GREATER batch_limit OR NOT folder STREQUAL batch_folder))
      _rt_unity_flush()
    endif()
    set(batch_folder ${folder})
    list(APPEND batch ${path})
    math(EXPR batch_bytes "${batch_bytes} + ${bytes}")
  endforeach()
  _rt_unity_flush()
  if(batches)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
    # The batches name their sources from the source root. GCC's warning on
    # classes deriving from file-local ones holds for headers, and inside a
    # batch every source reads as one.
    set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES
      INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}
      COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

function(_rt_targets_of directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _rt_targets_of(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A compile definition holding a path of this tree or of its build (or a
# generator expression giving one) differs between clones: every unit of its
# target misses the compiler cache in CI. Such a path is found at run time
# instead (the tests' BuiltBeside, a test's environment).
function(rt_check_cacheable target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(definitions)
    foreach(definition IN LISTS definitions)
      string(FIND "${definition}" "${CMAKE_SOURCE_DIR}" in_source)
      string(FIND "${definition}" "${CMAKE_BINARY_DIR}" in_build)
      if(in_source GREATER -1 OR in_build GREATER -1 OR definition MATCHES "\\$<TARGET_(FILE|FILE_DIR|LINKER_FILE):")
        message(WARNING "${target}: the compile definition ${definition} holds a path of this clone: "
                        "its units miss the compiler cache in every other folder")
      endif()
    endforeach()
  endif()
endfunction()

function(rt_apply_build_rules)
  _rt_targets_of(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    rt_check_cacheable(${target})
    get_target_property(pch_from ${target} RT_PCH_FROM)
    if(pch_from)
      target_precompile_headers(${target} REUSE_FROM ${pch_from})
    endif()
    if(RT_UNITY_BUILD)
      rt_unity_batches(${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL rt_apply_build_rules)

# Three precompiled headers serve every library, built once each (a header
# of the toolkit costs a library several seconds to precompile, and its copy
# in the compiler cache a hundred megabytes): the toolkit's base classes for
# the libraries below the window layer (adv_core's), the same with Lua for
# those that include it (luahost's), and the whole toolkit for the window
# libraries (adv_gui's). Every library is built with the same flags, so the
# compiler takes the shared header.
set(RT_CORE_PCH_HEADERS <wx/string.h> <wx/arrstr.h> <wx/log.h> <wx/datetime.h> <wx/object.h>)
# A library may be declared before the owner of its header (a top folder's
# libraries are declared together): the header is taken once the whole tree
# is read (rt_apply_build_rules).
function(rt_core_pch target)
  set_property(TARGET ${target} PROPERTY RT_PCH_FROM adv_core)
endfunction()
function(rt_lua_pch target)
  set_property(TARGET ${target} PROPERTY RT_PCH_FROM luahost)
endfunction()

# The window libraries share the precompiled toolkit headers of adv_gui
# rather than each building its own (a dozen seconds each, more than a small
# library saves with it). They are built with the same flags, so the
# compiler takes the shared header.
function(rt_gui_pch target)
  set_property(TARGET ${target} PROPERTY RT_PCH_FROM adv_gui)
endfunction()
