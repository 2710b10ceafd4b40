# Machine identity, institution key and the stand-in backend that every
# later network feature is tested against.
add_library(vt_backend_falso STATIC ${CMAKE_CURRENT_SOURCE_DIR}/suporte/backend_falso.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/suporte/backend_falso_plano.cpp)
target_include_directories(vt_backend_falso PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(vt_backend_falso SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vt_backend_falso PUBLIC vt_comum nlohmann_json::nlohmann_json cpp-httplib Threads::Threads)

vt_teste(testes_instituicao
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_cripto.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_cripto_zk.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_http.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_url_falhas.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_k1.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_matricula.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_maquina.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_verificar.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_provisionamento.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_responsavel.cpp
  LIBS vt_instituicao vt_backend_falso cpp-httplib)
target_include_directories(testes_instituicao SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
