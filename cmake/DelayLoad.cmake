# Delay-loaded system DLLs for MinGW builds.
#
# pellwyn_delay_load(TARGET dll...) makes each named DLL load at the first
# call into it instead of at start-up. It builds a delay-import library
# lib<dll>.a from the toolchain's import library and puts its folder first in
# TARGET's library search path, so the plain "<dll>" in target_link_libraries
# (or the compiler's default libraries) resolves to it. mingw-w64's
# __delayLoadHelper2 does the loading.
if(NOT CMAKE_DLLTOOL OR NOT CMAKE_NM)
  message(FATAL_ERROR "delay-loading needs the toolchain's dlltool and nm")
endif()

function(pellwyn_delay_load target)
  set(folder ${CMAKE_BINARY_DIR}/delayload)
  file(MAKE_DIRECTORY ${folder})
  foreach(dll IN LISTS ARGN)
    find_file(import_${dll} lib${dll}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH REQUIRED)
    set(def ${folder}/${dll}.def)
    set(lib ${folder}/lib${dll}.a)
    add_custom_command(
      OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT=${import_${dll}} -DDLL=${dll}
              -DDEF=${def} -P ${PROJECT_SOURCE_DIR}/cmake/DelayLoadDef.cmake
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib} --kill-at
      DEPENDS ${import_${dll}} ${PROJECT_SOURCE_DIR}/cmake/DelayLoadDef.cmake
      COMMENT "Delay-import library for ${dll}.dll"
      VERBATIM)
    list(APPEND libs ${lib})
  endforeach()
  add_custom_target(${target}_delayload DEPENDS ${libs})
  add_dependencies(${target} ${target}_delayload)
  target_link_directories(${target} BEFORE PRIVATE ${folder})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libs})
endfunction()
