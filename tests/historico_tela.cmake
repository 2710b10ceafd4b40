vt_teste(testes_historico_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/historico_tela/test_nucleo.cpp
  LIBS vt_historico_nucleo)

vt_teste(testes_historico_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/historico_tela/test_tela_historico.cpp
  LIBS vt_historico_ui vt_app vt_backend_falso vt_relay_falso
  GUI)
