# Run by CTest: cmake -DCAMADAS_CMAKE=<cmake/Camadas.cmake> -DPASTA=<scratch> -P testar_camadas.cmake
cmake_minimum_required(VERSION 3.25)
include(${CAMADAS_CMAKE})
set(camadas "base" "dados" "sessao fases" "telas")

# One file per case: its path under the program's folder, its include line
# (\t a tab) and whether the rule must refuse it.
set(casos
  "dados/a.cpp|#include \"telas/comum/utils.h\"|sim"
  "dados/b.cpp|#  include \"telas/comum/utils.h\"|sim"
  "dados/c.cpp|    #include \"telas/comum/utils.h\"|sim"
  "dados/d.cpp|\t#\tinclude\t\"telas/comum/utils.h\"|sim"
  "dados/e.h|# include <telas/comum/utils.h>|sim"
  "dados/sub/f.cpp|#include \"../../telas/comum/utils.h\"|sim"
  "base/g.cpp|#include \"dados/config.h\"|sim"
  "sessao/h.cpp|#include \"fases/fase.h\"|nao"
  "dados/i.cpp|#include \"base/_base.h\"|nao"
  "telas/janela/j.cpp|#include \"telas/comum/utils.h\"|nao"
  "dados/k.cpp|#include <nlohmann/json.hpp>|nao"
  "dados/l.cpp|#include <QtCore/QString>|nao"
  "dados/m.cpp|// #include \"telas/comum/utils.h\"|nao"
  "dados/n.cpp|#include \"l.h\" // not telas/comum/utils.h|nao"
  "dados/o.cpp|#include \"../base/_base.h\"|nao")

file(REMOVE_RECURSE ${PASTA})
set(esperados)
foreach(caso ${casos})
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 arquivo)
  list(GET partes 1 linha)
  list(GET partes 2 proibida)
  string(REPLACE "\\t" "\t" linha "${linha}")
  file(WRITE ${PASTA}/${arquivo} "// case\n${linha}\nint x;\n")
  if(proibida STREQUAL "sim")
    list(APPEND esperados ${arquivo})
  endif()
endforeach()

_vt_inclusoes_proibidas(${PASTA} "${camadas}" erros)
set(achados)
foreach(e ${erros})
  string(REGEX REPLACE " includes .*" "" a "${e}")
  list(APPEND achados ${a})
endforeach()
list(SORT achados)
list(SORT esperados)
if(NOT achados STREQUAL esperados)
  set(faltam ${esperados})
  list(REMOVE_ITEM faltam ${achados})
  set(sobram ${achados})
  list(REMOVE_ITEM sobram ${esperados})
  message(FATAL_ERROR "layer check: let through [${faltam}], refused wrongly [${sobram}]\n${erros}")
endif()

# The configuration stops on a forbidden include and goes on without one.
execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${PASTA} "-DCAMADAS=${camadas}" -P ${CAMADAS_CMAKE}
  RESULT_VARIABLE rc ERROR_VARIABLE saida)
if(rc EQUAL 0 OR NOT saida MATCHES "dados/b.cpp includes telas/comum/utils.h")
  message(FATAL_ERROR "a forbidden include did not stop the check (exit ${rc}):\n${saida}")
endif()
foreach(e ${esperados})
  file(REMOVE ${PASTA}/${e})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${PASTA} "-DCAMADAS=${camadas}" -P ${CAMADAS_CMAKE}
  RESULT_VARIABLE rc ERROR_VARIABLE saida)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "allowed includes stopped the check:\n${saida}")
endif()
file(REMOVE_RECURSE ${PASTA})
