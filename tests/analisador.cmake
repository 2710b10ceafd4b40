# Analyzer engine tests (reader, sealed files, U, measures and analyses).
vt_teste(test_analisador_core
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_cripto_zk.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_leitor_csv.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_u.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analisador/test_analises.cpp
  LIBS va_core)
