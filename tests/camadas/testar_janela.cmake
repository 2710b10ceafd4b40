# Run by CTest: cmake -DCAMADAS_CMAKE=<cmake/Camadas.cmake> -DPASTA=<scratch> -P testar_janela.cmake
# The main window's one-way rule over a made-up program folder: includes of
# the window from a screen however written, and links to the window's
# libraries directly, in a generator expression and through an interface.
cmake_minimum_required(VERSION 3.25)
include(${CAMADAS_CMAKE})
include(${CMAKE_CURRENT_LIST_DIR}/casos.cmake)

# One file per case: its path, its include line and whether the rule must refuse it.
set(casos
  "telas/perfil/a.cpp|#include \"telas/janela/veltramond_app.h\"|sim"
  "telas/perfil/b.h|  #  include <telas/janela/arranque_servicos.h>|sim"
  "telas/perfil/sub/c.cpp|#include \"../../janela/veltramond_app.h\"|sim"
  "telas/comum/d.h|#include \"telas/comum/../janela/crash_qt.h\"|sim"
  "telas/perfil/e.cpp|#include \"telas/comum/app_telas.h\"|nao"
  "telas/janela/f.cpp|#include \"telas/janela/veltramond_app.h\"|nao"
  "telas/janela/g.cpp|#include \"telas/perfil/tela_perfil.h\"|nao"
  "telas/perfil/h.cpp|#include \"telas/janelas_extra/x.h\"|nao"
  "telas/perfil/i.cpp|// #include \"telas/janela/veltramond_app.h\"|nao"
  "telas/perfil/k.cpp|/* x */ #include \"telas/janela/veltramond_app.h\"|sim"
  "telas/perfil/l.cpp|#  \\\\n  include \"telas/janela/veltramond_app.h\"|sim"
  "telas/perfil/m.inl|#include \"telas/janela/veltramond_app.h\"|sim"
  "telas/perfil/n.cpp|/*\n#include \"telas/janela/veltramond_app.h\"\n*/|nao")

file(REMOVE_RECURSE ${PASTA})
vt_escrever_casos(${PASTA}/src "// case\n" "\nint x;\n" esperados ${casos})
_vt_inclusoes_da_janela(${PASTA}/src erros)
vt_nomes_das_mensagens("${erros}" " includes " achados)
vt_conferir_casos("window check" "${esperados}" "${achados}" "${erros}")

# Links and folders of headers: a configured project of interface libraries
# (no compiler needed). `ruins` are the screen libraries that reach the window.
function(configurar ruins saida_rc saida_texto)
  set(p ${PASTA}/projeto)
  file(REMOVE_RECURSE ${p})
  file(WRITE ${p}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES NONE)\n"
    "include(${CAMADAS_CMAKE})\nadd_subdirectory(telas)\nvt_checar_janela(\${CMAKE_CURRENT_SOURCE_DIR})\n")
  file(WRITE ${p}/telas/CMakeLists.txt "add_subdirectory(comum)\nadd_subdirectory(janela)\nadd_subdirectory(perfil)\n")
  file(WRITE ${p}/telas/comum/CMakeLists.txt "add_library(vt_telas_comum INTERFACE)\n")
  # The window links the screens: allowed.
  file(WRITE ${p}/telas/janela/CMakeLists.txt
    "add_library(vt_telas_janela INTERFACE)\ntarget_link_libraries(vt_telas_janela INTERFACE vt_telas_comum vt_telas_perfil)\n")
  set(perfil "add_library(vt_telas_perfil INTERFACE)\ntarget_link_libraries(vt_telas_perfil INTERFACE vt_telas_comum)\n")
  if("direto" IN_LIST ruins)
    string(APPEND perfil "add_library(vt_telas_direto INTERFACE)\ntarget_link_libraries(vt_telas_direto INTERFACE vt_telas_janela)\n")
  endif()
  if("expressao" IN_LIST ruins)
    string(APPEND perfil "add_library(vt_telas_expressao INTERFACE)\n"
      "target_link_libraries(vt_telas_expressao INTERFACE \"$<$<BOOL:1>:vt_telas_janela>\")\n")
  endif()
  if("ponte" IN_LIST ruins)
    # Through an interface library of the window's own folder.
    string(APPEND perfil "target_link_libraries(vt_telas_perfil INTERFACE vt_telas_janela_ponte)\n")
    file(APPEND ${p}/telas/janela/CMakeLists.txt "add_library(vt_telas_janela_ponte INTERFACE)\n")
  endif()
  if("cabecalhos" IN_LIST ruins)
    string(APPEND perfil "add_library(vt_telas_cabecalhos INTERFACE)\n"
      "target_include_directories(vt_telas_cabecalhos INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/../janela/sub)\n")
  endif()
  file(WRITE ${p}/telas/perfil/CMakeLists.txt "${perfil}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${p} -B ${p}/build RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${saida_rc} ${rc} PARENT_SCOPE)
  set(${saida_texto} "${o}${e}" PARENT_SCOPE)
endfunction()

configurar("direto;expressao;ponte;cabecalhos" rc texto)
if(NOT texto MATCHES "vt_telas_cabecalhos takes headers from telas/janela/sub")
  message(FATAL_ERROR "a screen's folder of headers in the window did not stop the configuration (exit ${rc}):\n${texto}")
endif()
foreach(alvo vt_telas_direto vt_telas_expressao vt_telas_perfil)
  if(rc EQUAL 0 OR NOT texto MATCHES "${alvo} links vt_telas_janela")
    message(FATAL_ERROR "${alvo}'s link to the window did not stop the configuration (exit ${rc}):\n${texto}")
  endif()
endforeach()
if(texto MATCHES "vt_telas_janela links")
  message(FATAL_ERROR "the window's own links were refused:\n${texto}")
endif()
configurar("" rc texto)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a screen tree that never reaches the window stopped the configuration:\n${texto}")
endif()
file(REMOVE_RECURSE ${PASTA})
