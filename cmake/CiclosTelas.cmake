# The screens' folders form no cycle: when the library of telas/a links one
# of telas/b, or a file of telas/a includes a header of telas/b, or a target
# of telas/a takes headers from a folder in telas/b, then nothing of telas/b
# reaches back to telas/a, directly or through other folders.
# A part of one screen lives in that screen's folder. Checked at configure
# time, like the layers (cmake/Camadas.cmake).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Camadas.cmake)

# The screens' folder (under `raiz`/telas) that `caminho` lies in, or "" when
# it lies outside them.
function(_vt_pasta_de_tela raiz caminho saida)
  set(r "")
  if(caminho MATCHES "^${raiz}/telas/([^/]+)/")
    set(r ${CMAKE_MATCH_1})
  endif()
  set(${saida} "${r}" PARENT_SCOPE)
endfunction()

# Appends "a|b|why" to `passos` when `de` and `para` lie in the folders of
# two different screens.
macro(_vt_passo_entre_telas raiz de para porque)
  _vt_pasta_de_tela(${raiz} ${de} _vt_minha)
  _vt_pasta_de_tela(${raiz} ${para} _vt_dela)
  if(NOT _vt_minha STREQUAL "" AND NOT _vt_dela STREQUAL "" AND NOT _vt_dela STREQUAL _vt_minha)
    list(APPEND passos "${_vt_minha}|${_vt_dela}|${porque}")
  endif()
endmacro()

# The steps between the screens' folders, one "a|b|why" each: a folder's
# file includes a header of another (however the preprocessor reads it: a
# path from the program's root or from the file's own folder, quotes or
# angle brackets)...
function(_vt_inclusoes_entre_telas raiz saida)
  set(passos)
  _vt_inclusoes_das_telas(${raiz} inclusoes)
  foreach(i ${inclusoes})
    _vt_partes("${i}" arquivo delimitador cabecalho caminho)
    file(RELATIVE_PATH rel ${raiz} ${arquivo})
    _vt_passo_entre_telas(${raiz} ${arquivo} ${caminho} "${rel} includes ${cabecalho}")
  endforeach()
  set(${saida} ${passos} PARENT_SCOPE)
endfunction()

# ...or a folder's target links a target of another, by any route the layer
# check follows (generator expressions, object files, interface libraries
# outside the program that pass a link on).
function(_vt_ligacoes_entre_telas raiz saida)
  set(passos)
  _vt_ligacoes_do_programa(${raiz} ligacoes)
  foreach(l ${ligacoes})
    _vt_partes("${l}" alvo pasta ligado pasta_ligado)
    _vt_passo_entre_telas(${raiz} ${pasta}/ ${pasta_ligado}/ "${alvo} links ${ligado}")
  endforeach()
  set(${saida} ${passos} PARENT_SCOPE)
endfunction()

# ...or a folder's target takes headers from a folder of another (where an
# include that names no folder may then find them).
function(_vt_cabecalhos_entre_telas raiz saida)
  set(passos)
  _vt_pastas_de_cabecalhos(${raiz} cabecalhos)
  foreach(c ${cabecalhos})
    _vt_partes("${c}" alvo pasta p)
    file(RELATIVE_PATH rel ${raiz} ${p})
    _vt_passo_entre_telas(${raiz} ${pasta}/ ${p}/ "${alvo} takes headers from ${rel}")
  endforeach()
  set(${saida} ${passos} PARENT_SCOPE)
endfunction()

# The cycles among `passos`, one text each ("telas/a -> telas/b -> telas/a",
# each step with why), each cycle once. `permitidos` holds "a b" pairs whose
# two-folder cycle is let through.
function(_vt_ciclos_entre_telas passos permitidos saida)
  set(pastas)
  foreach(p ${passos})
    _vt_partes("${p}" a b porque)
    list(APPEND pastas ${a} ${b})
    # The first reason found for each step names it.
    if(NOT DEFINED _porque_${a}_${b})
      set(_porque_${a}_${b} "${porque}")
      list(APPEND _seguintes_${a} ${b})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES pastas)
  list(SORT pastas)
  set(ciclos)
  set(vistos)
  foreach(origem ${pastas})
    # The shortest way back to `origem` from each folder it steps to.
    foreach(b ${_seguintes_${origem}})
      set(fila ${b})
      set(alcancados ${b})
      set(achou FALSE)
      foreach(x ${pastas})
        unset(_vem_${x})
      endforeach()
      while(fila AND NOT achou)
        list(POP_FRONT fila atual)
        foreach(prox ${_seguintes_${atual}})
          if(prox STREQUAL origem)
            set(_vem_${origem} ${atual})
            set(achou TRUE)
            break()
          endif()
          if(NOT prox IN_LIST alcancados)
            list(APPEND alcancados ${prox})
            set(_vem_${prox} ${atual})
            list(APPEND fila ${prox})
          endif()
        endforeach()
      endwhile()
      if(NOT achou)
        continue()
      endif()
      # The way as a list of folders, origem first.
      set(caminho)
      set(x ${_vem_${origem}})
      while(NOT x STREQUAL b)
        list(PREPEND caminho ${x})
        set(x ${_vem_${x}})
      endwhile()
      list(PREPEND caminho ${origem} ${b})
      # Each cycle once, whichever folder it was found from.
      set(chave ${caminho})
      list(SORT chave)
      list(JOIN chave " " chave)
      if(chave IN_LIST vistos OR chave IN_LIST permitidos)
        continue()
      endif()
      list(APPEND vistos "${chave}")
      set(texto "telas/${origem}")
      set(de ${origem})
      list(APPEND caminho ${origem})
      list(POP_FRONT caminho)
      foreach(para ${caminho})
        string(APPEND texto " -> telas/${para} (${_porque_${de}_${para}})")
        set(de ${para})
      endforeach()
      list(APPEND ciclos "${texto}")
    endforeach()
  endforeach()
  set(${saida} ${ciclos} PARENT_SCOPE)
endfunction()

# After `raiz`, PERMITIR "a b" ...: two-folder cycles let through.
function(vt_checar_ciclos_telas raiz)
  cmake_parse_arguments(PARSE_ARGV 1 a "" "" "PERMITIR")
  _vt_inclusoes_entre_telas(${raiz} passos)
  _vt_ligacoes_entre_telas(${raiz} ligacoes)
  list(APPEND passos ${ligacoes})
  _vt_cabecalhos_entre_telas(${raiz} cabecalhos)
  list(APPEND passos ${cabecalhos})
  set(permitidos)
  foreach(par ${a_PERMITIR})
    separate_arguments(par UNIX_COMMAND "${par}")
    list(SORT par)
    list(JOIN par " " par)
    list(APPEND permitidos "${par}")
  endforeach()
  _vt_ciclos_entre_telas("${passos}" "${permitidos}" ciclos)
  _vt_parar_se_houver("The screens' folders reach each other in a cycle (a part of one screen lives in its folder)" "${ciclos}")
endfunction()
