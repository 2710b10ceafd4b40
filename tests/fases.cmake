# Phase editing core: record, schedule catalogue, values, validation, saving;
# and the shipped example experiments, held to what that code stores.
vt_teste(testes_fases
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_catalogo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_validacao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_registro.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_gravacao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_exemplos_enviados.cpp
  LIBS vt_fases vt_gerador_exemplos)
target_compile_definitions(testes_fases PRIVATE VT_EXEMPLOS_DIR="${CMAKE_SOURCE_DIR}/resources/exemplos")
