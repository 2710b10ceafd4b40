# The publication side of the Experiments screen: a core without widgets
# (services, the Responsible Professor lookup, the notice, texts) and the
# screen's part, compiled into the screen's library it hooks into.
add_library(vt_publicacao_nucleo STATIC
  ${VT_SRC}/telas/experimentos/publicacao_nucleo.cpp
  ${VT_SRC}/telas/experimentos/publicacao_mini_nucleo.cpp)
target_include_directories(vt_publicacao_nucleo PUBLIC ${VT_SRC})
target_link_libraries(vt_publicacao_nucleo PUBLIC vt_comum vt_experimentos_tela_modelo vt_experimentos vt_instituicao vt_login
  vt_sync_api vt_mini CURL::libcurl Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_publicacao_nucleo)

target_sources(vt_experimentos_tela_ui PRIVATE
  ${VT_SRC}/telas/experimentos/publicacao_tela.cpp
  ${VT_SRC}/telas/experimentos/publicacao_dialogos.cpp
  ${VT_SRC}/telas/experimentos/publicacao_pendencias.cpp
  ${VT_SRC}/telas/experimentos/publicacao_mini.cpp)
target_link_libraries(vt_experimentos_tela_ui PUBLIC vt_publicacao_nucleo vt_fundacao_resumos Threads::Threads)
