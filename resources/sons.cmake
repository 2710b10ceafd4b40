# The 15 conditioned-reinforcement sounds (made by scripts/gerar_sons.py),
# copied to bin/sons.
set(_sons_saida)
foreach(n RANGE 1 15)
  if(n LESS 10)
    set(_nome rc_0${n}.wav)
  else()
    set(_nome rc_${n}.wav)
  endif()
  add_custom_command(
    OUTPUT ${VT_BIN}/sons/${_nome}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VT_BIN}/sons
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/sons/${_nome} ${VT_BIN}/sons/${_nome}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sons/${_nome}
    VERBATIM)
  list(APPEND _sons_saida ${VT_BIN}/sons/${_nome})
endforeach()
add_custom_target(vt_sons ALL DEPENDS ${_sons_saida})
vt_arquivos_de_execucao(vt_sons ${_sons_saida})
