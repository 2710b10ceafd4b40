# Machine identity, institution key K1, the two encrypted containers, the
# HTTP layer of every hosted-service call, and the Responsible Professor's record.
add_library(vt_instituicao STATIC
  ${VT_SRC}/sync/http.cpp
  ${VT_SRC}/sync/url.cpp
  ${VT_SRC}/sync/cripto.cpp
  ${VT_SRC}/sync/cripto_k1.cpp
  ${VT_SRC}/sync/cripto_matricula.cpp
  ${VT_SRC}/sync/cripto_zk.cpp
  ${VT_SRC}/sync/maquina.cpp
  ${VT_SRC}/sync/api.cpp
  ${VT_SRC}/sync/api_pedidos.cpp
  ${VT_SRC}/instituicao/supabase_config.cpp
  ${VT_SRC}/instituicao/verificar.cpp
  $<IF:$<BOOL:${WIN32}>,${VT_SRC}/instituicao/verificar_win.cpp,${VT_SRC}/instituicao/verificar_linux.cpp>
  ${VT_SRC}/instituicao/provisionamento.cpp
  ${VT_SRC}/instituicao/responsavel_cache.cpp
)
target_include_directories(vt_instituicao PUBLIC ${VT_SRC})
target_link_libraries(vt_instituicao
  PUBLIC vt_comum Qt6::Core nlohmann_json::nlohmann_json OpenSSL::Crypto CURL::libcurl Threads::Threads)
if(TARGET vt_fundacao)
  target_link_libraries(vt_instituicao PUBLIC vt_fundacao)
endif()
list(APPEND VT_BIBLIOTECAS vt_instituicao)
