# Foundation tests: the core runs without widgets; the shared widgets offscreen.
vt_teste(teste_fundacao
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_base.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_io_atomico.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_json_entrada.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_config_store.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_log_arquivo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_i18n.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_cores.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_migracao.cpp
  LIBS vt_fundacao)

find_package(Qt6 REQUIRED COMPONENTS Test)
vt_teste(teste_fundacao_ui
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_timers.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_dialogos.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_widgets.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_um_de_cada_vez.cpp
  LIBS vt_fundacao_ui Qt6::Test
  GUI)

vt_teste(teste_fundacao_resumos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_resumos.cpp
  LIBS vt_fundacao_resumos)

# The order of fsync and rename in every writer that a power cut must not
# undo; the test program wraps those two calls of the C library for itself.
vt_teste(teste_io_sincronia
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/test_io_sincronia.cpp
  LIBS vt_fundacao vt_resultados vt_instituicao vt_analytics ${CMAKE_DL_LIBS})
