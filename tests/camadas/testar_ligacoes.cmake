# Run by CTest: cmake -DCAMADAS_CMAKE=<cmake/Camadas.cmake> -DPASTA=<scratch> -DGERADOR=<generator>
#   -P testar_ligacoes.cmake
# Configures a made-up program whose targets reach the screens' layer every
# way CMake offers, and holds the layer check to refusing exactly those.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/casos.cmake)

# One target per case: its name, its folder under the program, its CMake
# lines (@ is the name, \n a new line) and whether the check must refuse it.
set(casos
  "b_base|base/b|add_library(@ STATIC x.cpp)|nao"
  "t_comum|telas/comum|add_library(@ STATIC x.cpp)\nadd_library(t::comum ALIAS @)|nao"
  "t_objetos|telas/objetos|add_library(@ OBJECT x.cpp)|nao"
  "f_fase|fases/f|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PUBLIC b_base)|nao"
  # Refused: each route from a layer below up to a screens' target.
  "d_direta|dados/direta|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE t_comum)|sim"
  "d_interface|dados/interface|add_library(@ INTERFACE)\ntarget_link_libraries(@ INTERFACE t_comum)|sim"
  "d_ponte|dados/ponte|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE f_ponte)|sim"
  "d_expressao|dados/expressao|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE $<$<BOOL:ON>:t_comum>)|sim"
  "d_so_ligacao|dados/so_ligacao|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PUBLIC $<LINK_ONLY:t_comum>)|sim"
  "d_plataforma|dados/plataforma|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE $<IF:$<PLATFORM_ID:Windows>,b_base,t_comum>)|sim"
  "d_apelido|dados/apelido|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE t::comum)|sim"
  "d_objeto|dados/objeto|add_library(@ OBJECT x.cpp)\ntarget_link_libraries(@ PRIVATE t_comum)|sim"
  "d_objetos_de_cima|dados/objetos_de_cima|add_library(@ STATIC x.cpp $<TARGET_OBJECTS:t_objetos>)|sim"
  "d_programa|dados/programa|add_executable(@ x.cpp)\ntarget_link_libraries(@ PRIVATE t_comum)|sim"
  "d_modulo|dados/modulo|add_library(@ MODULE x.cpp)\ntarget_link_libraries(@ PRIVATE t_comum)|sim"
  "d_opcao_l|dados/opcao_l|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE -lt_comum)|sim"
  "d_arquivo|dados/arquivo|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PRIVATE \${CMAKE_BINARY_DIR}/libt_comum.a)|sim"
  "d_cabecalhos|dados/cabecalhos|add_library(@ STATIC x.cpp)\ntarget_include_directories(@ PRIVATE \${VT_SRC}/telas/comum)|sim"
  # Allowed: the same routes to its own layer, below it, or out of the program.
  "d_abaixo|dados/abaixo|add_library(@ STATIC x.cpp)\ntarget_link_libraries(@ PUBLIC b_base $<$<BOOL:ON>:b_base> f_limpa Ext::lib dl -lpthread)\ntarget_include_directories(@ PUBLIC \${VT_SRC} \${VT_SRC}/base)|nao"
  "s_vizinha|sessao/vizinha|add_library(@ INTERFACE)\ntarget_link_libraries(@ INTERFACE $<LINK_ONLY:f_fase>)|nao"
  "t_janela|telas/janela|add_executable(@ x.cpp $<TARGET_OBJECTS:t_objetos>)\ntarget_link_libraries(@ PRIVATE t::comum)|nao")

file(REMOVE_RECURSE ${PASTA})
set(esperados)
set(pastas)
foreach(caso ${casos})
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 nome)
  list(GET partes 1 pasta)
  list(GET partes 2 linhas)
  list(GET partes 3 proibida)
  string(REPLACE "@" "${nome}" linhas "${linhas}")
  string(REPLACE "\\n" "\n" linhas "${linhas}")
  file(WRITE ${PASTA}/programa/${pasta}/CMakeLists.txt "${linhas}\n")
  file(WRITE ${PASTA}/programa/${pasta}/x.cpp "int x;\n")
  list(APPEND pastas ${pasta})
  if(proibida STREQUAL "sim")
    list(APPEND esperados ${nome})
  endif()
endforeach()

# Out of the program's folder: INTERFACE libraries (like the tree's shared
# settings or a test helper) that pass a link on, and an imported library.
file(WRITE ${PASTA}/fora/CMakeLists.txt [[
add_library(f_ponte INTERFACE)
target_link_libraries(f_ponte INTERFACE t_comum)
add_library(f_limpa INTERFACE)
target_link_libraries(f_limpa INTERFACE b_base)
]])
list(JOIN pastas " " lista_pastas)
file(WRITE ${PASTA}/programa/CMakeLists.txt "
set(VT_SRC \${CMAKE_CURRENT_SOURCE_DIR})
foreach(p ${lista_pastas})
  add_subdirectory(\${p})
endforeach()
# The program itself ties the layers together.
add_executable(programa main.cpp)
target_link_libraries(programa PRIVATE t_comum d_direta)
vt_checar_camadas(\${VT_SRC} \"base;dados;sessao fases;telas\")
")
file(WRITE ${PASTA}/programa/main.cpp "int main() {}\n")
file(WRITE ${PASTA}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(camadas_ligacoes NONE)
include(${CAMADAS_CMAKE})
add_library(Ext::lib INTERFACE IMPORTED GLOBAL)
add_subdirectory(fora)
add_subdirectory(programa)
")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${PASTA} -B ${PASTA}/build -G ${GERADOR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
string(REGEX MATCHALL "\n[ ]+[A-Za-z0-9_]+ (links|takes headers from) " linhas_erro "${saida}")
set(achados)
foreach(l ${linhas_erro})
  string(REGEX MATCH "[A-Za-z0-9_]+" a "${l}")
  list(APPEND achados ${a})
endforeach()
if(rc EQUAL 0)
  message(FATAL_ERROR "the layer check let every link through:\n${saida}")
endif()
vt_conferir_casos("layer check" "${esperados}" "${achados}" "${saida}")
file(REMOVE_RECURSE ${PASTA})
