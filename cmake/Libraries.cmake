# The layers' libraries: one folder each, listed in link order by the
# CMakeLists.txt of their top folder (adv/, sql/, lua/, vpe/, app/). A folder is
# its library's public include folder, so code includes "advTools.h" wherever
# the unit lives. docs/ARCHITECTURE.md has the whole order across top folders.

# Every library of the layers, in the order they were declared; the link-alone
# checks (rt_add_link_alone_checks) walk it.
set_property(GLOBAL PROPERTY RT_LIBRARIES "")

# The top folder's libraries, each in its subfolder (or a subfolder's
# subfolder: "device/core"), in the order given (each links only libraries
# before it, or of a top folder below). Sources or headers
# straight in the top folder, or a subfolder not listed, stop the configure:
# a unit must belong to exactly one library. ALLOW names files the top folder
# keeps for itself (the program's entry point).
function(rt_library_folders)
  cmake_parse_arguments(F "" "" "FOLDERS;ALLOW" ${ARGN})
  file(GLOB stray CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(allowed IN LISTS F_ALLOW)
    list(REMOVE_ITEM stray ${CMAKE_CURRENT_SOURCE_DIR}/${allowed})
  endforeach()
  if(stray)
    message(FATAL_ERROR "Units belong in the folder of their library (docs/ARCHITECTURE.md): ${stray}")
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    cmake_path(GET child FILENAME name)
    set(listed FALSE)
    foreach(folder IN LISTS F_FOLDERS)
      if(folder STREQUAL name OR folder MATCHES "^${name}/")
        set(listed TRUE)
      endif()
    endforeach()
    if(IS_DIRECTORY ${child} AND NOT listed)
      file(GLOB_RECURSE units ${child}/*.cpp ${child}/*.h)
      if(units)
        message(FATAL_ERROR "${child} is not in the library list of ${CMAKE_CURRENT_LIST_FILE}")
      endif()
    endif()
  endforeach()
  foreach(folder IN LISTS F_FOLDERS)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# A static library of every .cpp of the current folder, whose public include
# folder it is. PUBLIC and PRIVATE are what it links: only libraries before it.
function(rt_add_library name)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} rt_warnings)
  rt_register_library(${name})
endfunction()

function(rt_register_library name)
  set_property(GLOBAL APPEND PROPERTY RT_LIBRARIES ${name})
endfunction()

# Each library links alone, with only the libraries it names: every object of
# it is pulled into an empty program, so a reference to a library above it (or
# one it forgot to name) fails the build. One empty main serves every check;
# each costs one link.
function(rt_add_link_alone_checks)
  get_property(libraries GLOBAL PROPERTY RT_LIBRARIES)
  set(main ${CMAKE_BINARY_DIR}/linkAlone/linkAlone.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_library(rt_link_alone_main OBJECT ${main})
  foreach(library IN LISTS libraries)
    add_executable(link_alone_${library} $<TARGET_OBJECTS:rt_link_alone_main>)
    target_link_libraries(link_alone_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    set_target_properties(link_alone_${library} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkAlone)
  endforeach()
endfunction()
