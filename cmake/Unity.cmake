# Sources that include libvips must see it before any Qt header (glib's
# `signals` clashes with Qt's macro): they stay out of the unity batches,
# where another file's Qt headers would come first.

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)

_vt_alvos_em(${CMAKE_SOURCE_DIR} _vt_unity_todos)
foreach(alvo ${_vt_unity_todos})
  get_target_property(tipo ${alvo} TYPE)
  if(NOT (tipo STREQUAL "STATIC_LIBRARY" OR tipo STREQUAL "EXECUTABLE"))
    continue()
  endif()
  _vt_marcar_fontes_vips(${alvo} SKIP_UNITY_BUILD_INCLUSION)
endforeach()

# A file-local helper or constant whose name another file of the same target
# also defines (in an anonymous namespace, or static) breaks its batch: give
# it a name of its own, or share one definition through a header. Targets
# listed here build file by file meanwhile.
set(VT_UNITY_FORA "" CACHE STRING "Targets compiled file by file even in a unity build")
foreach(alvo ${VT_UNITY_FORA})
  if(TARGET ${alvo})
    set_target_properties(${alvo} PROPERTIES UNITY_BUILD OFF)
  endif()
endforeach()
