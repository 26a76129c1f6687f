# Small helpers shared by the subsystems' CMakeLists.

# toran_core_library(name sources...): a static library of platform-neutral code, built in both
# configurations. Its headers are included from the repository root ("exchange/reply.h").
function(toran_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  toran_warnings(${name})
endfunction()

# toran_link_into_dll(libraries...): the Win32 build links these into toran_01_razid.dll.
function(toran_link_into_dll)
  set_property(GLOBAL APPEND PROPERTY TORAN_DLL_LIBRARIES ${ARGN})
endfunction()

function(toran_finish_dll)
  if(TARGET toran_01_razid)
    get_property(libs GLOBAL PROPERTY TORAN_DLL_LIBRARIES)
    target_link_libraries(toran_01_razid PRIVATE ${libs})
  endif()
endfunction()
