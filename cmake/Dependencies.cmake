# Third-party libraries, as imported targets. wxWidgets comes through wx-config
# so that the data layer can take wx base and xml without any GUI library.
find_package(PkgConfig REQUIRED)
find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(rt_wx_target name components)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${components}
                  OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
  separate_arguments(_libs UNIX_COMMAND "${_libs}")
  set(_incs "")
  set(_defs "")
  set(_opts "")
  foreach(f IN LISTS _cflags)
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
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_incs}"
    INTERFACE_COMPILE_DEFINITIONS "${_defs}"
    INTERFACE_COMPILE_OPTIONS "${_opts}"
    INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()

rt_wx_target(wx::base "base,xml")
rt_wx_target(wx::net "base,xml,net")
rt_wx_target(wx::gui "base,xml,core,adv,aui,propgrid,net,qa")

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET GLOBAL lua5.4)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET GLOBAL libmariadb)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET GLOBAL odbc)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET GLOBAL libcrypto)
pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET GLOBAL libcjson)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET GLOBAL expat)

if(RT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(RT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
