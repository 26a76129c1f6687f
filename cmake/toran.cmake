# Small helpers shared by the subsystems' CMakeLists.

# toran_win32_threads(target): compile and link the target with the win32 thread model compiler
# of the toolchain (cmake/mingw-i686.cmake) in place of the configuration's posix one.
function(toran_win32_threads target)
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/with_compiler.sh ${TORAN_WIN32_THREADS_CXX})
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}"
                                             CXX_LINKER_LAUNCHER "${launcher}")
endfunction()

# The project's own libraries that target links, directly or through others.
function(toran_linked_libraries target out)
  set(found)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending t)
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS links interface)
      if(TARGET ${lib} AND NOT lib IN_LIST found)
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          list(APPEND found ${lib})
          list(APPEND pending ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The DLL and every library in it are built with the win32 thread model compiler. The code of
# those libraries compiles to the same instructions with either compiler (it uses no C++ thread
# classes), so the posix test programs link the same libraries. Without run-time type
# information, which nothing in them asks for, the DLL carries no names of the project's classes.
function(toran_finish_dll)
  if(TARGET toran_01_razid)
    toran_linked_libraries(toran_01_razid in_dll)
    foreach(t toran_01_razid ${in_dll})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      toran_win32_threads(${t})
      target_compile_options(${t} PRIVATE -fno-rtti)
    endforeach()
  endif()
endfunction()
