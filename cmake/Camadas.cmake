# The rule of the program's layers: a folder includes from and links to its
# own layer and the layers below it, never above. Checked at configure time,
# so a core library that reaches for a screen fails the build at once.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)  # run as a script (see the end)
endif()

# The layer of a folder under `raiz` (its first path component), or -1 for
# the program's root.
function(_vt_camada_de raiz caminho camadas saida)
  file(RELATIVE_PATH rel ${raiz} ${caminho})
  string(REGEX REPLACE "/.*" "" pasta "${rel}")
  set(n 0)
  foreach(camada ${camadas})
    separate_arguments(pastas UNIX_COMMAND "${camada}")
    if(pasta IN_LIST pastas)
      set(${saida} ${n} PARENT_SCOPE)
      return()
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
  set(${saida} -1 PARENT_SCOPE)
endfunction()

# The includes under `raiz` that reach a layer above the including file's,
# one text each, in `saida`. Written however the preprocessor still reads
# them (see _vt_inclusoes_do_arquivo); angle brackets name a header of the
# program too (its root is an include folder).
function(_vt_inclusoes_proibidas raiz camadas saida)
  set(erros)
  # The layer of each folder at the root, by name.
  set(n 0)
  foreach(camada ${camadas})
    separate_arguments(pastas UNIX_COMMAND "${camada}")
    foreach(p ${pastas})
      set(_camada_${p} ${n})
    endforeach()
    math(EXPR n "${n} + 1")
  endforeach()
  _vt_inclusoes_sob(${raiz} inclusoes)
  foreach(i ${inclusoes})
    string(REPLACE "|" ";" partes "${i}")
    list(GET partes 0 arquivo)
    list(GET partes 3 caminho)
    foreach(c arquivo caminho)
      set(${c}_camada -1)
      string(FIND "${${c}}" "${raiz}/" em)
      if(em EQUAL 0)
        string(LENGTH "${raiz}/" k)
        string(SUBSTRING "${${c}}" ${k} -1 rel)
        string(REGEX MATCH "^[^/]+" pasta "${rel}")
        if(DEFINED _camada_${pasta})
          set(${c}_camada ${_camada_${pasta}})
        endif()
      elseif(c STREQUAL "caminho")
        set(caminho_camada fora)
      endif()
    endforeach()
    list(GET partes 1 delimitador)
    # A library's header in angle brackets is outside the program's layers.
    if(arquivo_camada LESS 0 OR caminho_camada STREQUAL "fora"
       OR (delimitador STREQUAL "<" AND caminho_camada LESS 0))
      continue()
    endif()
    if(caminho_camada GREATER arquivo_camada OR caminho_camada LESS 0)
      list(GET partes 2 cabecalho)
      file(RELATIVE_PATH rel ${raiz} ${arquivo})
      list(APPEND erros "${rel} includes ${cabecalho}, from a layer above it")
    endif()
  endforeach()
  set(${saida} ${erros} PARENT_SCOPE)
endfunction()

# The folders under `raiz` that the program's targets there take headers
# from, one "target|its folder|folder of headers" each.
function(_vt_pastas_de_cabecalhos raiz saida)
  set(r)
  _vt_alvos_em(${raiz} alvos)
  foreach(alvo ${alvos})
    get_target_property(pasta ${alvo} SOURCE_DIR)
    foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(v ${alvo} ${prop})
      string(REGEX MATCHALL "${raiz}/[^;<>$,]+" pastas_inc "${v}")
      foreach(p ${pastas_inc})
        cmake_path(NORMAL_PATH p)
        string(REGEX REPLACE "/$" "" p "${p}")
        list(APPEND r "${alvo}|${pasta}|${p}")
      endforeach()
    endforeach()
  endforeach()
  set(${saida} ${r} PARENT_SCOPE)
endfunction()

# The program's targets that `alvo` reaches when it is linked or built: its
# links, plain or inside generator expressions, as `-l<name>` or a library
# file, the object libraries whose objects it compiles in, and whatever a
# target outside the program's folder (an INTERFACE library of the tree, a
# test helper) passes on to it. Imported targets are outside the layers.
function(_vt_alvos_alcancados raiz alvo saida)
  set(alcancados)
  set(vistos ${alvo})
  set(pendentes ${alvo})
  while(pendentes)
    list(POP_FRONT pendentes atual)
    set(itens)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES SOURCES INTERFACE_SOURCES)
      get_target_property(v ${atual} ${prop})
      if(v)
        if(prop MATCHES "SOURCES")
          # Of the sources, only the objects of another target.
          string(REGEX MATCHALL "\\$<TARGET_OBJECTS:[^>]+>" v "${v}")
        endif()
        list(APPEND itens ${v})
      endif()
    endforeach()
    # Every name inside the items, generator expressions taken apart.
    string(REGEX MATCHALL "[A-Za-z0-9_.+/-]+(::[A-Za-z0-9_.+/-]+)*" nomes "${itens}")
    foreach(nome ${nomes})
      if(NOT TARGET ${nome})
        string(REGEX REPLACE "^-l" "" nome "${nome}")
        string(REGEX REPLACE "^(.*/)?lib([^/]+)\\.(a|so)$" "\\2" nome "${nome}")
        if(NOT TARGET ${nome})
          continue()
        endif()
      endif()
      get_target_property(real ${nome} ALIASED_TARGET)
      if(real)
        set(nome ${real})
      endif()
      get_target_property(importado ${nome} IMPORTED)
      if(importado OR nome IN_LIST vistos)
        continue()
      endif()
      list(APPEND vistos ${nome})
      get_target_property(pasta ${nome} SOURCE_DIR)
      if(pasta MATCHES "^${raiz}(/|$)")
        list(APPEND alcancados ${nome})
      else()
        list(APPEND pendentes ${nome})
      endif()
    endforeach()
  endwhile()
  set(${saida} ${alcancados} PARENT_SCOPE)
endfunction()

function(vt_checar_camadas raiz camadas)
  set(erros)

  # Links: every target of a layer (library of any kind, executable) reaches
  # only targets of its layer or below, and takes headers from no folder
  # above it. The program at the root ties the layers together.
  _vt_alvos_em(${raiz} alvos)
  foreach(alvo ${alvos})
    get_target_property(pasta ${alvo} SOURCE_DIR)
    _vt_camada_de(${raiz} ${pasta} "${camadas}" minha)
    if(minha LESS 0)
      continue()
    endif()
    _vt_alvos_alcancados(${raiz} ${alvo} ligados)
    foreach(ligado ${ligados})
      get_target_property(pasta_ligado ${ligado} SOURCE_DIR)
      _vt_camada_de(${raiz} ${pasta_ligado} "${camadas}" dele)
      if(dele GREATER minha OR dele LESS 0)
        list(APPEND erros "${alvo} links ${ligado}, a target of a layer above it")
      endif()
    endforeach()
  endforeach()
  _vt_pastas_de_cabecalhos(${raiz} cabecalhos)
  foreach(c ${cabecalhos})
    _vt_partes("${c}" alvo pasta p)
    _vt_camada_de(${raiz} ${pasta} "${camadas}" minha)
    _vt_camada_de(${raiz} ${p} "${camadas}" dele)
    if(minha GREATER_EQUAL 0 AND dele GREATER minha)
      list(APPEND erros "${alvo} takes headers from ${p}, a folder of a layer above it")
    endif()
  endforeach()

  # Includes: no file includes a header of a layer above its own.
  _vt_inclusoes_proibidas(${raiz} "${camadas}" proibidas)
  list(APPEND erros ${proibidas})

  _vt_parar_se_houver("Layer rule broken (see ARCHITECTURE.md)" "${erros}")
endfunction()

# The includes of `arquivo` that name a folder, one "file|delimiter|header|path"
# each: the opening quote or bracket, the header as written and the file the
# preprocessor reads for it under `raiz`. Read as the preprocessor reads
# them: lines continued with a backslash joined, block comments gone (a `/*`
# inside a string or a `//` comment opens none), blanks or tabs around the
# `#`. The path starts from the file's own folder for a header that starts
# with a dot, or one in quotes found there. In `seguir`, the files under
# `raiz` it includes that `_visto_<file>` does not name yet.
function(_vt_inclusoes_do_arquivo raiz arquivo saida seguir)
  set(r)
  set(s)
  get_filename_component(pasta_arquivo ${arquivo} DIRECTORY)
  file(READ ${arquivo} texto)
  # Semicolons and brackets would cut CMake's lists; no include holds one.
  string(REPLACE ";" " " texto "${texto}")
  string(REPLACE "[" " " texto "${texto}")
  string(REPLACE "]" " " texto "${texto}")
  string(REPLACE "\\\r\n" "" texto "${texto}")
  string(REPLACE "\\\n" "" texto "${texto}")
  string(FIND "${texto}" "/*" bloco)
  if(bloco GREATER -1)
    # Strings, characters and comments in the order they begin.
    string(REGEX MATCHALL "\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/"
      pedacos "${texto}")
    foreach(pedaco IN LISTS pedacos)
      if(pedaco MATCHES "^/\\*")
        string(REPLACE "${pedaco}" "" texto "${texto}")
      endif()
    endforeach()
  endif()
  # Each directive starts a line (a `//` comment starts its line before any
  # `#` it holds).
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*(\"[^\"\n]*\"|<[^>\n]*>)" inclusoes "\n${texto}")
  # A library's header that names no folder counts for no rule.
  list(FILTER inclusoes EXCLUDE REGEX "<[^/>]*>$")
  foreach(inclusao ${inclusoes})
    string(REGEX MATCH "([\"<])([^\">]*)[\">]$" _ "${inclusao}")
    set(delimitador "${CMAKE_MATCH_1}")
    set(cabecalho "${CMAKE_MATCH_2}")
    string(FIND "${cabecalho}" "/" barra)
    string(SUBSTRING "${cabecalho}" 0 1 inicio)
    if(inicio STREQUAL ".")
      set(base ${pasta_arquivo})
    elseif(barra LESS 0)
      # A file of its own folder (or a library's): no rule reads it, but
      # what it includes counts.
      if(delimitador STREQUAL "\"" AND NOT DEFINED _visto_${pasta_arquivo}/${cabecalho}
         AND EXISTS ${pasta_arquivo}/${cabecalho})
        list(APPEND s ${pasta_arquivo}/${cabecalho})
      endif()
      continue()
    elseif(delimitador STREQUAL "\"" AND EXISTS ${pasta_arquivo}/${cabecalho})
      set(base ${pasta_arquivo})
    else()
      set(base ${raiz})
    endif()
    cmake_path(ABSOLUTE_PATH cabecalho BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE caminho)
    list(APPEND r "${arquivo}|${delimitador}|${cabecalho}|${caminho}")
    if(NOT DEFINED _visto_${caminho})
      string(FIND "${caminho}" "${raiz}/" em)
      if(em EQUAL 0 AND EXISTS ${caminho} AND NOT IS_DIRECTORY ${caminho})
        list(APPEND s ${caminho})
      endif()
    endif()
  endforeach()
  set(${saida} ${r} PARENT_SCOPE)
  set(${seguir} ${s} PARENT_SCOPE)
endfunction()

# The includes that name a folder of every source and header under `raiz`,
# in the files' order; a file under `raiz` that one of them includes, of
# whatever extension, is read too. Read once per run: the checks that ask
# again get the same list.
function(_vt_inclusoes_sob raiz saida)
  get_property(lidas GLOBAL PROPERTY _vt_inclusoes_sob_${raiz} SET)
  if(lidas)
    get_property(r GLOBAL PROPERTY _vt_inclusoes_sob_${raiz})
    set(${saida} "${r}" PARENT_SCOPE)
    return()
  endif()
  _vt_fontes_em(${raiz} pendentes)
  foreach(a ${pendentes})
    set(_visto_${a} TRUE)
  endforeach()
  set(r)
  while(pendentes)
    list(POP_FRONT pendentes arquivo)
    _vt_inclusoes_do_arquivo(${raiz} ${arquivo} inclusoes seguir)
    list(APPEND r ${inclusoes})
    foreach(a ${seguir})
      if(NOT DEFINED _visto_${a})
        set(_visto_${a} TRUE)
        list(APPEND pendentes ${a})
      endif()
    endforeach()
  endwhile()
  set_property(GLOBAL PROPERTY _vt_inclusoes_sob_${raiz} "${r}")
  set(${saida} "${r}" PARENT_SCOPE)
endfunction()

# The same for the files under `raiz`/telas.
function(_vt_inclusoes_das_telas raiz saida)
  _vt_inclusoes_sob(${raiz} r)
  list(FILTER r INCLUDE REGEX "^${raiz}/telas/")
  set(${saida} "${r}" PARENT_SCOPE)
endfunction()

# The main window links the screens and no screen reaches back to it: under
# `raiz`/telas, nothing outside telas/janela includes a header of telas/janela
# (however written) or links one of its libraries, directly or in a
# generator expression, privately or through its interface.
function(_vt_inclusoes_da_janela raiz saida)
  set(erros)
  set(janela ${raiz}/telas/janela)
  _vt_inclusoes_das_telas(${raiz} inclusoes)
  foreach(i ${inclusoes})
    _vt_partes("${i}" arquivo delimitador cabecalho caminho)
    if(NOT arquivo MATCHES "^${janela}/" AND caminho MATCHES "^${janela}/")
      file(RELATIVE_PATH rel ${raiz} ${arquivo})
      list(APPEND erros "${rel} includes ${cabecalho}, a header of the main window")
    endif()
  endforeach()
  set(${saida} ${erros} PARENT_SCOPE)
endfunction()

# Every link between the program's targets under `raiz`, one
# "target|its folder|target it reaches|that one's folder" each, by every
# route the layer rule follows. Every target of the tree counts (the
# screens' folder may be left out of a build).
function(_vt_ligacoes_do_programa raiz saida)
  set(r)
  _vt_alvos_em(${raiz} alvos)
  foreach(alvo ${alvos})
    get_target_property(pasta ${alvo} SOURCE_DIR)
    _vt_alvos_alcancados(${raiz} ${alvo} ligados)
    foreach(ligado ${ligados})
      get_target_property(pasta_ligado ${ligado} SOURCE_DIR)
      list(APPEND r "${alvo}|${pasta}|${ligado}|${pasta_ligado}")
    endforeach()
  endforeach()
  set(${saida} ${r} PARENT_SCOPE)
endfunction()

function(_vt_ligacoes_da_janela raiz saida)
  set(erros)
  set(janela ${raiz}/telas/janela)
  _vt_ligacoes_do_programa(${raiz} ligacoes)
  foreach(l ${ligacoes})
    _vt_partes("${l}" alvo pasta ligado pasta_ligado)
    if(NOT pasta MATCHES "^${raiz}/telas/" OR pasta STREQUAL janela OR pasta MATCHES "^${janela}/")
      continue()
    endif()
    if(pasta_ligado STREQUAL janela OR pasta_ligado MATCHES "^${janela}/")
      list(APPEND erros "${alvo} links ${ligado}, a library of the main window")
    endif()
  endforeach()
  _vt_pastas_de_cabecalhos(${raiz} cabecalhos)
  foreach(c ${cabecalhos})
    _vt_partes("${c}" alvo pasta p)
    if(pasta MATCHES "^${raiz}/telas/" AND NOT "${pasta}/" MATCHES "^${janela}/" AND "${p}/" MATCHES "^${janela}/")
      file(RELATIVE_PATH rel ${raiz} ${p})
      list(APPEND erros "${alvo} takes headers from ${rel}, a folder of the main window")
    endif()
  endforeach()
  set(${saida} ${erros} PARENT_SCOPE)
endfunction()

function(vt_checar_janela raiz)
  _vt_inclusoes_da_janela(${raiz} erros)
  _vt_ligacoes_da_janela(${raiz} ligacoes)
  list(APPEND erros ${ligacoes})
  _vt_parar_se_houver("A screen reaches the main window (screens use telas/comum/app_telas.h)" "${erros}")
endfunction()

# As a script, the include rule alone over one folder (what the test of the
# rule runs): cmake -DRAIZ=<folder> -DCAMADAS=<layers> -P Camadas.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  _vt_inclusoes_proibidas(${RAIZ} "${CAMADAS}" erros)
  _vt_parar_se_houver("Layer rule broken (see ARCHITECTURE.md)" "${erros}")
endif()
