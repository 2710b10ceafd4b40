# Machine identity, institution key and the stand-in backend that every
# later network feature is tested against.
add_library(vt_backend_falso STATIC ${CMAKE_CURRENT_SOURCE_DIR}/suporte/backend_falso.cpp)
target_include_directories(vt_backend_falso PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} SYSTEM PUBLIC ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(vt_backend_falso PUBLIC vt_comum nlohmann_json::nlohmann_json cpp-httplib Threads::Threads)

vt_teste(testes_instituicao
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_cripto.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_cripto_zk.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instituicao/test_http.cpp
  LIBS vt_instituicao vt_backend_falso)
