vt_teste(testes_login
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/login/test_senhas.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/login/test_permissoes.cpp
  LIBS vt_login vt_backend_falso)

vt_teste(testes_tela_login
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/login/test_tela_login.cpp
  LIBS vt_login_ui vt_backend_falso vt_relay_falso Qt6::Test
  GUI)
