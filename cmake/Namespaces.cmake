# Every namespace is its folder: a file under <raiz>/a/b opens <programa>::a::b
# or a namespace below it. Forward declarations of another folder's classes
# (a block of `class X;` lines only) are left alone. Checked at configure time.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)  # run as a script (see the end)
endif()

# The namespace openings under `raiz` that differ from their folder's, one text each;
# the files after `saida` (paths under `raiz`) are let through.
function(_vt_namespaces_fora raiz programa saida)
  set(excecoes ${ARGN})
  set(erros)
  _vt_fontes_em(${raiz} arquivos)
  foreach(arquivo ${arquivos})
    file(RELATIVE_PATH rel ${raiz} ${arquivo})
    if(rel IN_LIST excecoes)
      continue()
    endif()
    get_filename_component(pasta ${rel} DIRECTORY)
    string(REPLACE "/" "::" esperado "${programa}/${pasta}")
    string(REGEX REPLACE "::$" "" esperado "${esperado}")
    file(READ ${arquivo} texto)
    # Blocks of forward declarations only: `namespace x::y { class A; struct B; }`.
    string(REGEX REPLACE
      "namespace[ \t]+[A-Za-z_:]+[ \t\r\n]*{([ \t\r\n]*(class|struct)[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*;)+[ \t\r\n]*}"
      "" texto "${texto}")
    string(REGEX MATCHALL "(^|\n)[ \t]*(inline[ \t]+)?namespace[ \t]+${programa}(::[A-Za-z_][A-Za-z_0-9]*)*[ \t\r\n]*{"
      aberturas "${texto}")
    foreach(abertura ${aberturas})
      string(REGEX MATCH "${programa}(::[A-Za-z_][A-Za-z_0-9]*)*" ns "${abertura}")
      if(NOT ns STREQUAL esperado AND NOT ns MATCHES "^${esperado}::")
        list(APPEND erros "${rel} opens ${ns}, its folder is ${esperado}")
      endif()
    endforeach()
  endforeach()
  set(${saida} ${erros} PARENT_SCOPE)
endfunction()

# Files after `programa`: sources that define members of another folder's class,
# so their namespace is the class's.
function(vt_checar_namespaces raiz programa)
  _vt_namespaces_fora(${raiz} ${programa} erros ${ARGN})
  _vt_parar_se_houver("Namespace differs from its folder (see ARCHITECTURE.md)" "${erros}")
endfunction()

# As a script (what the test of the rule runs):
#   cmake -DRAIZ=<folder> -DPROGRAMA=<name> [-DEXCECOES=<files>] -P Namespaces.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vt_checar_namespaces(${RAIZ} ${PROGRAMA} ${EXCECOES})
endif()
