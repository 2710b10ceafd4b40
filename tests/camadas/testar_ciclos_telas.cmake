# Run by CTest: cmake -DCICLOS_CMAKE=<cmake/CiclosTelas.cmake> -DPASTA=<scratch> -P testar_ciclos_telas.cmake
# The screens' folders form no cycle: made-up screen trees configured as
# projects of interface libraries (no compiler needed), each with a cycle
# made one way (links direct, in a generator expression, through a library
# outside the screens; includes however written; over three folders), and
# trees without one, which configure.
cmake_minimum_required(VERSION 3.25)

# One tree per case: its name, then "folder|cmake lines|file:text" items
# (@ is the folder's library, vt_telas_<folder>; \n a new line; the file
# parts, one or more, may be left out), then what the configuration must say
# (a regular expression), or "ok" when it must go through. PERMITIR pairs go
# after "|".
set(casos
  "direta"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE vt_telas_a)"
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/a \\(vt_telas_b links vt_telas_a\\)"
  "tres_pastas"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE vt_telas_c)"
    "c|target_link_libraries(@ INTERFACE vt_telas_a)"
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/c \\(vt_telas_b links vt_telas_c\\) -> telas/a \\(vt_telas_c links vt_telas_a\\)"
  "expressao"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE \"$<$<BOOL:1>:vt_telas_a>\")"
    "=vt_telas_b links vt_telas_a"
  "ponte_de_fora"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE fora_ponte)"
    "=vt_telas_b links vt_telas_a"
  "inclusao"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.cpp:#include \"telas/a/a.h\""
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/a \\(telas/b/x.cpp includes telas/a/a.h\\)"
  "inclusao_relativa"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||sub/x.cpp:#include \"../../a/a.h\""
    "=telas/b/sub/x.cpp includes ../../a/a.h"
  "inclusao_em_angulos"
    "a||a.cpp:#include \"telas/b/b.h\""
    "b||b.h:  #  include <telas/a/a.h>"
    "=telas/b/b.h includes telas/a/a.h"
  # Includes the compiler reads however they are written: after a block
  # comment, over a line continued with a backslash, from a file of any
  # extension, through a folder of headers in another screen, by a path
  # relative to the file.
  "apos_comentario"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.cpp:/* x */ #include \"telas/a/a.h\""
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/a \\(telas/b/x.cpp includes telas/a/a.h\\)"
  "linha_continuada"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.cpp:#\\\\ninclude \"telas/a/a.h\""
    "=telas/b/x.cpp includes telas/a/a.h"
  "arquivo_inl"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.inl:#include \"telas/a/a.h\""
    "=telas/b/x.inl includes telas/a/a.h"
  "extensao_incluida"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.cpp:#include \"x.def\"|x.def:#include \"telas/a/a.h\""
    "=telas/b/x.def includes telas/a/a.h"
  "pasta_de_cabecalhos"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b|target_include_directories(@ INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/../a)|x.cpp:#include \"a.h\""
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/a \\(vt_telas_b takes headers from telas/a\\)"
  "relativa_de_outra_tela"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)|a.h:// a"
    "b||x.cpp:#include \"../a/a.h\""
    "=telas/b/x.cpp includes ../a/a.h"
  "um_caminho_de_duas_pastas_dentro_de_tres"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE vt_telas_c vt_telas_a)"
    "c|target_link_libraries(@ INTERFACE vt_telas_a)"
    "=telas/a -> telas/b \\(vt_telas_a links vt_telas_b\\) -> telas/a"
  # Without a cycle: downward links, includes and folders of headers, the
  # window over every screen, libraries of one folder linking each other,
  # includes in comments, a folder whose name begins with another's.
  "sem_ciclo"
    "comum||c.h:// c"
    "a|target_link_libraries(@ INTERFACE vt_telas_b vt_telas_comum)\nadd_library(vt_telas_a_nucleo INTERFACE)\ntarget_link_libraries(vt_telas_a_nucleo INTERFACE vt_telas_a)\ntarget_link_libraries(@ INTERFACE $<LINK_ONLY:vt_telas_comum>)|a.cpp:#include \"telas/b/b.h\"\n#include \"telas/comum/c.h\"\n#include \"telas/a/a.h\""
    "b|target_link_libraries(@ INTERFACE vt_telas_comum fora_limpa)\ntarget_include_directories(@ INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/sub \${CMAKE_CURRENT_SOURCE_DIR}/../comum)|b.h:// #include \"telas/a/a.h\"\n#include \"telas/ab/x.h\"|y.cpp:/* #include \"telas/a/a.h\" */\n// x \\\\n#include \"telas/a/a.h\"\n/*\n#include \"telas/a/a.h\"\n*/"
    "ab||x.h:#include \"telas/comum/c.h\""
    "janela|target_link_libraries(@ INTERFACE vt_telas_a vt_telas_b vt_telas_comum)|j.cpp:#include \"telas/a/a.h\""
    "=ok"
  # A pair let through lets through only its own two-folder cycle.
  "par_permitido|b a"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE vt_telas_a)"
    "=ok"
  "outro_par|b a"
    "a|target_link_libraries(@ INTERFACE vt_telas_b)"
    "b|target_link_libraries(@ INTERFACE vt_telas_a)"
    "c|target_link_libraries(@ INTERFACE vt_telas_d)"
    "d|target_link_libraries(@ INTERFACE vt_telas_c)"
    "=telas/c -> telas/d \\(vt_telas_c links vt_telas_d\\) -> telas/c")

# Writes and configures the tree of one case; sets `rc` and `texto`.
function(configurar nome permitidos pastas)
  set(p ${PASTA}/${nome})
  file(REMOVE_RECURSE ${p})
  set(subs)
  foreach(item ${pastas})
    string(REPLACE "|" ";" partes "${item}")
    list(LENGTH partes n)
    list(GET partes 0 pasta)
    set(linhas "")
    if(n GREATER 1)
      list(GET partes 1 linhas)
    endif()
    string(REPLACE "@" "vt_telas_${pasta}" linhas "${linhas}")
    string(REPLACE "\\n" "\n" linhas "${linhas}")
    file(WRITE ${p}/src/telas/${pasta}/CMakeLists.txt "add_library(vt_telas_${pasta} INTERFACE)\n${linhas}\n")
    if(n GREATER 2)
      list(SUBLIST partes 2 -1 arquivos)
    else()
      set(arquivos)
    endif()
    foreach(arquivo ${arquivos})
      string(FIND "${arquivo}" ":" dois_pontos)
      string(SUBSTRING "${arquivo}" 0 ${dois_pontos} caminho)
      math(EXPR inicio "${dois_pontos} + 1")
      string(SUBSTRING "${arquivo}" ${inicio} -1 conteudo)
      string(REPLACE "\\n" "\n" conteudo "${conteudo}")
      file(WRITE ${p}/src/telas/${pasta}/${caminho} "${conteudo}\n")
    endforeach()
    string(APPEND subs "add_subdirectory(telas/${pasta})\n")
  endforeach()
  set(permitir "")
  if(permitidos)
    set(permitir " PERMITIR \"${permitidos}\"")
  endif()
  file(WRITE ${p}/src/CMakeLists.txt "${subs}vt_checar_ciclos_telas(\${CMAKE_CURRENT_SOURCE_DIR}${permitir})\n")
  # Out of the screens: an interface library that passes a link on, and a clean one.
  file(WRITE ${p}/fora/CMakeLists.txt
    "add_library(fora_ponte INTERFACE)\ntarget_link_libraries(fora_ponte INTERFACE vt_telas_a)\nadd_library(fora_limpa INTERFACE)\n")
  file(WRITE ${p}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES NONE)\n"
    "include(${CICLOS_CMAKE})\nadd_subdirectory(fora)\nadd_subdirectory(src)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${p} -B ${p}/build RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(rc ${r} PARENT_SCOPE)
  # The message as one line, whatever CMake's wrapping.
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " t "${o}${e}")
  set(texto "${t}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PASTA})
set(falhas)
set(nome "")
foreach(item ${casos})
  if(item MATCHES "^=")
    string(SUBSTRING "${item}" 1 -1 esperado)
    configurar("${nome}" "${permitidos}" "${pastas}")
    if(esperado STREQUAL "ok")
      if(NOT rc EQUAL 0)
        list(APPEND falhas "${nome}: a tree without a cycle stopped the configuration:\n${texto}")
      endif()
    elseif(rc EQUAL 0 OR NOT texto MATCHES "reach each other in a cycle" OR NOT texto MATCHES "${esperado}")
      list(APPEND falhas "${nome}: expected the cycle '${esperado}' to stop the configuration (exit ${rc}):\n${texto}")
    endif()
    set(nome "")
  elseif(nome STREQUAL "")
    string(REPLACE "|" ";" partes "${item}")
    list(GET partes 0 nome)
    set(permitidos "")
    list(LENGTH partes n)
    if(n GREATER 1)
      list(GET partes 1 permitidos)
    endif()
    set(pastas)
  else()
    list(APPEND pastas "${item}")
  endif()
endforeach()
if(falhas)
  list(JOIN falhas "\n\n" t)
  message(FATAL_ERROR "${t}")
endif()
file(REMOVE_RECURSE ${PASTA})
