# Experiment publisher and lab sync against the stand-in backend and the
# sync API stand-in.
vt_teste(testes_publicador
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/ambiente_publicador.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_index.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_governanca.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_publicar.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_baixar.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_sync_leitura.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_ciclo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_autorizacao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/publicador/test_status.cpp
  LIBS vt_experimentos vt_sync_api vt_instituicao vt_api_falsa vt_backend_falso libzip::zip)
