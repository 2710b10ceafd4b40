# What the tests of the configure-time checks share: a table of made-up files,
# one per case, and the comparison of what a check refused with what it should.

# Writes each case "path|text|sim or nao" under `pasta`, the text between
# `antes` and `depois` (\t a tab, \n a new line, % a semicolon in it); the
# paths of the cases to refuse go to `saida`.
function(vt_escrever_casos pasta antes depois saida)
  set(esperados)
  foreach(caso ${ARGN})
    string(REPLACE "|" ";" partes "${caso}")
    list(GET partes 0 arquivo)
    list(GET partes 1 texto)
    list(GET partes 2 recusar)
    string(REPLACE "\\t" "\t" texto "${texto}")
    string(REPLACE "\\n" "\n" texto "${texto}")
    string(REPLACE "%" ";" texto "${texto}")
    file(WRITE ${pasta}/${arquivo} "${antes}${texto}${depois}")
    if(recusar STREQUAL "sim")
      list(APPEND esperados ${arquivo})
    endif()
  endforeach()
  set(${saida} ${esperados} PARENT_SCOPE)
endfunction()

# The file each of a check's messages names: the text before `separador`.
function(vt_nomes_das_mensagens mensagens separador saida)
  set(nomes)
  foreach(m ${mensagens})
    string(REGEX REPLACE "${separador}.*" "" n "${m}")
    list(APPEND nomes ${n})
  endforeach()
  set(${saida} ${nomes} PARENT_SCOPE)
endfunction()

# Stops the test, naming what `verificacao` let through and what it refused
# wrongly, unless it refused exactly `esperados`.
function(vt_conferir_casos verificacao esperados achados detalhe)
  list(REMOVE_DUPLICATES achados)
  list(SORT achados)
  list(SORT esperados)
  if(NOT "${achados}" STREQUAL "${esperados}")
    set(faltam ${esperados})
    if(achados)
      list(REMOVE_ITEM faltam ${achados})
    endif()
    set(sobram ${achados})
    if(esperados)
      list(REMOVE_ITEM sobram ${esperados})
    endif()
    message(FATAL_ERROR "${verificacao}: let through [${faltam}], refused wrongly [${sobram}]\n${detalhe}")
  endif()
endfunction()

# Runs a check as a script over `pasta` (the command after COMANDO): it must
# stop with a message that matches `padrao`, then, once the files to refuse
# (`recusados`) are gone, run through.
function(vt_conferir_parada pasta padrao recusados)
  cmake_parse_arguments(PARSE_ARGV 3 a "" "" "COMANDO")
  execute_process(COMMAND ${a_COMANDO} RESULT_VARIABLE rc ERROR_VARIABLE saida)
  if(rc EQUAL 0 OR NOT saida MATCHES "${padrao}")
    message(FATAL_ERROR "a refused file did not stop the check (exit ${rc}):\n${saida}")
  endif()
  foreach(r ${recusados})
    file(REMOVE ${pasta}/${r})
  endforeach()
  execute_process(COMMAND ${a_COMANDO} RESULT_VARIABLE rc ERROR_VARIABLE saida)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "files the check allows stopped it:\n${saida}")
  endif()
endfunction()
