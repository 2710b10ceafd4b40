# The Experiments screen: what a card shows and the archive names (no
# widgets), then the screen; its dialogs are added by experimentos_dialogos.cmake.
add_library(vt_experimentos_tela_modelo STATIC
  ${VT_SRC}/telas/experimentos/tela_experimentos_modelo.cpp
  ${VT_SRC}/telas/experimentos/arquivos_exp.cpp)
target_include_directories(vt_experimentos_tela_modelo PUBLIC ${VT_SRC})
target_link_libraries(vt_experimentos_tela_modelo PUBLIC vt_comum vt_fundacao vt_fundacao_resumos vt_experimentos Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_experimentos_tela_modelo)

add_library(vt_experimentos_tela_ui STATIC
  ${VT_SRC}/telas/experimentos/lista_experimentos.cpp
  ${VT_SRC}/telas/experimentos/tela_experimentos.cpp
  ${VT_SRC}/telas/experimentos/tela_experimentos_acoes.cpp
  ${VT_SRC}/telas/experimentos/tela_experimentos_publicacao.cpp
  ${VT_SRC}/telas/experimentos/tooltip.cpp)
target_include_directories(vt_experimentos_tela_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_experimentos_tela_ui PUBLIC vt_comum vt_experimentos_tela_modelo vt_fundacao_ui vt_experimentos vt_app
  vt_atualizacao vt_instituicao Qt6::Widgets)
set_target_properties(vt_experimentos_tela_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_experimentos_tela_ui)
