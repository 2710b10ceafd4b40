vt_teste(testes_tela_tecnico
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_tela_tecnico.cpp
  LIBS vt_tecnico_ui vt_app
  GUI)

vt_teste(testes_configuracoes_nucleo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/configuracoes_tela/test_nucleo.cpp
  LIBS vt_configuracoes_nucleo vt_backend_falso)
