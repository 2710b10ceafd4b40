# Application shell resources: window icons, example content and the fonts
# of the interface, copied into bin/ beside the program.

set(_vt_app_saidas)

# Icons (drawn by scripts/gerar_icones.py).
foreach(_ic icone-windows.ico icone-32x32.png)
  add_custom_command(OUTPUT ${VT_BIN}/${_ic}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/icones/${_ic} ${VT_BIN}/${_ic}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icones/${_ic})
  list(APPEND _vt_app_saidas ${VT_BIN}/${_ic})
endforeach()

# Example experiments and pictures (built by scripts/gerar_exemplos.py).
file(GLOB_RECURSE _vt_exemplos CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/exemplos
  ${CMAKE_CURRENT_SOURCE_DIR}/exemplos/*)
foreach(_ex ${_vt_exemplos})
  add_custom_command(OUTPUT ${VT_BIN}/exemplos/${_ex}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/exemplos/${_ex} ${VT_BIN}/exemplos/${_ex}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exemplos/${_ex})
  list(APPEND _vt_app_saidas ${VT_BIN}/exemplos/${_ex})
endforeach()

# The commented template of the IT administrator's settings file. Shipped
# under another name: a file named veltramond.ini beside the program would
# mark every installation as institutional.
add_custom_command(OUTPUT ${VT_BIN}/veltramond.ini.exemplo
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/veltramond.ini.exemplo ${VT_BIN}/veltramond.ini.exemplo
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/veltramond.ini.exemplo)
list(APPEND _vt_app_saidas ${VT_BIN}/veltramond.ini.exemplo)

# Fonts: "Inter" from the Debian package fonts-inter; "Source Serif 4" from
# the cache that scripts/obter_fontes.sh fills (without it the wordmark
# falls back to a serif family of the system).
set(_vt_fontes)
foreach(_peso Regular Medium SemiBold Bold)
  if(EXISTS /usr/share/fonts/opentype/inter/Inter-${_peso}.otf)
    list(APPEND _vt_fontes /usr/share/fonts/opentype/inter/Inter-${_peso}.otf)
  endif()
endforeach()
if(DEFINED ENV{VT_CACHE_FONTES})
  set(_vt_cache_fontes $ENV{VT_CACHE_FONTES})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_vt_cache_fontes $ENV{XDG_CACHE_HOME}/veltramond/fontes)
else()
  set(_vt_cache_fontes $ENV{HOME}/.cache/veltramond/fontes)
endif()
foreach(_peso Regular Bold)
  if(EXISTS ${_vt_cache_fontes}/source-serif-4.5.1/SourceSerif4-${_peso}.otf)
    list(APPEND _vt_fontes ${_vt_cache_fontes}/source-serif-4.5.1/SourceSerif4-${_peso}.otf)
  endif()
endforeach()
if(NOT EXISTS ${_vt_cache_fontes}/source-serif-4.5.1/SourceSerif4-Regular.otf)
  message(STATUS "Source Serif 4 not cached (scripts/obter_fontes.sh): the wordmark uses a system serif")
endif()
foreach(_f ${_vt_fontes})
  get_filename_component(_nome ${_f} NAME)
  add_custom_command(OUTPUT ${VT_BIN}/${VT_PASTA_FONTES}/${_nome}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_f} ${VT_BIN}/${VT_PASTA_FONTES}/${_nome}
    DEPENDS ${_f})
  list(APPEND _vt_app_saidas ${VT_BIN}/${VT_PASTA_FONTES}/${_nome})
endforeach()

add_custom_target(vt_recursos_app ALL DEPENDS ${_vt_app_saidas})
vt_arquivos_de_execucao(vt_recursos_app ${_vt_app_saidas})
