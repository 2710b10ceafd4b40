# Phase editing core: record, schedule catalogue, values, validation, saving.
vt_teste(testes_fases
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_catalogo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_validacao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_registro.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fases/test_gravacao.cpp
  LIBS vt_fases)
