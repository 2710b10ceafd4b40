# Sources that include libvips must see it before any Qt header (glib's
# `signals` clashes with Qt's macro): they stay out of the unity batches,
# where another file's Qt headers would come first.

function(_vt_unity_alvos pasta saida)
  get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(s ${subs})
    _vt_unity_alvos(${s} mais)
    list(APPEND alvos ${mais})
  endforeach()
  set(${saida} ${alvos} PARENT_SCOPE)
endfunction()

_vt_unity_alvos(${CMAKE_SOURCE_DIR} _vt_unity_todos)
foreach(alvo ${_vt_unity_todos})
  get_target_property(tipo ${alvo} TYPE)
  if(NOT (tipo STREQUAL "STATIC_LIBRARY" OR tipo STREQUAL "EXECUTABLE"))
    continue()
  endif()
  get_target_property(fontes ${alvo} SOURCES)
  get_target_property(pasta ${alvo} SOURCE_DIR)
  foreach(f ${fontes})
    if(NOT f MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${pasta} OUTPUT_VARIABLE caminho)
    if(EXISTS ${caminho})
      file(STRINGS ${caminho} com_vips REGEX "^[ \t]*#[ \t]*include[ \t]*<vips/")
      if(com_vips)
        set_source_files_properties(${caminho} TARGET_DIRECTORY ${alvo} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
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
