# The session history screen: the core without widgets, then the screen.
add_library(vt_historico_nucleo STATIC
  ${VT_SRC}/telas/historico/tela_historico_nucleo.cpp)
target_include_directories(vt_historico_nucleo PUBLIC ${VT_SRC})
target_link_libraries(vt_historico_nucleo PUBLIC vt_comum vt_fundacao vt_resultados vt_encerramento vt_experimentos Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_historico_nucleo)

add_library(vt_historico_ui STATIC
  ${VT_SRC}/telas/historico/tela_historico.cpp
  ${VT_SRC}/telas/historico/tela_historico_dialogos.cpp)
target_include_directories(vt_historico_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_historico_ui PUBLIC vt_comum vt_historico_nucleo vt_fundacao_ui vt_encerramento_ui vt_resultados vt_instituicao vt_app Qt6::Widgets)
set_target_properties(vt_historico_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_historico_ui)
