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

# Targets whose files define local helpers of the same name (q, qs, css, u8,
# aparar, campo, ...) or constants that clash once joined: file by file.
set(VT_UNITY_FORA
  va_janela va_janela_base
  vt_encerramento vt_encerramento_ui vt_experimentos vt_experimentos_tela_modelo vt_experimentos_tela_ui
  vt_fases vt_galerias vt_historico_ui vt_lancador_ui vt_sessao_ui vt_tecnico_ui)
foreach(alvo ${VT_UNITY_FORA})
  if(TARGET ${alvo})
    set_target_properties(${alvo} PROPERTIES UNITY_BUILD OFF)
  endif()
endforeach()
