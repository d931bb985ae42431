# Third-party libraries, as imported targets. wxWidgets comes through wx-config
# so that the data layer can take wx base and xml without any GUI library.
find_package(PkgConfig REQUIRED)
find_program(WX_CONFIG NAMES wx-config REQUIRED)

# An imported interface target from a tool's compile flags and link flags:
# -I and -D go to include directories and definitions, other flags stay
# options. SYSTEM also marks the include directories as system ones.
function(rt_flags_target name cflags libs)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  set(_incs "")
  set(_defs "")
  set(_opts "")
  foreach(f IN LISTS cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND _incs "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      list(APPEND _defs "${CMAKE_MATCH_1}")
    else()
      list(APPEND _opts "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_incs}"
    INTERFACE_COMPILE_DEFINITIONS "${_defs}"
    INTERFACE_COMPILE_OPTIONS "${_opts}"
    INTERFACE_LINK_LIBRARIES "${libs}")
  if("SYSTEM" IN_LIST ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_incs}")
  endif()
endfunction()

# The compile flags are those of the whole toolkit whatever its parts (one
# call of wx-config, a script of a fifth of a second, serves the three).
execute_process(COMMAND ${WX_CONFIG} --cxxflags
                OUTPUT_VARIABLE WX_CXXFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
function(rt_wx_target name components)
  execute_process(COMMAND ${WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  rt_flags_target(${name} "${WX_CXXFLAGS}" "${_libs}" SYSTEM)
endfunction()

rt_wx_target(wx::base "base,xml")
rt_wx_target(wx::net "base,xml,net")
rt_wx_target(wx::gui "base,xml,core,adv,aui,propgrid,net,qa")

# The other libraries through pkg-config, as PkgConfig::<NAME> targets. Two
# calls of pkg-config each: pkg_check_modules makes a dozen per library and
# took half of the configure step.
function(rt_pkg_target name module)
  foreach(what cflags libs)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --${what} ${module}
                    OUTPUT_VARIABLE _${what} ERROR_VARIABLE _error RESULT_VARIABLE _status
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_status)
      message(FATAL_ERROR "pkg-config cannot find ${module}: ${_error}")
    endif()
  endforeach()
  rt_flags_target(PkgConfig::${name} "${_cflags}" "${_libs}")
endfunction()

rt_pkg_target(LUA lua5.4)
rt_pkg_target(SQLITE3 sqlite3)
rt_pkg_target(MARIADB libmariadb)
rt_pkg_target(ODBC odbc)
rt_pkg_target(CURL libcurl)
rt_pkg_target(CRYPTO libcrypto)
rt_pkg_target(CJSON libcjson)
rt_pkg_target(ZLIB zlib)
rt_pkg_target(EXPAT expat)
rt_pkg_target(CAIRO cairo)
rt_pkg_target(WEBSOCKETS libwebsockets)
rt_pkg_target(QRENCODE libqrencode)
rt_pkg_target(XLSXWRITER xlsxwriter)
rt_pkg_target(PANGOCAIRO pangocairo)

if(RT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(RT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
