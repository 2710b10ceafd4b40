# Session engine (core, no widgets) and the session and instructions screens.
add_library(vt_sessao STATIC
  ${VT_SRC}/telas/execucao/tempo.cpp
  ${VT_SRC}/telas/execucao/esquemas.cpp
  ${VT_SRC}/telas/execucao/motor.cpp
  ${VT_SRC}/telas/execucao/figura.cpp
  ${VT_SRC}/telas/execucao/pre_carga.cpp
  ${VT_SRC}/telas/execucao/servicos_padrao.cpp)
target_include_directories(vt_sessao PUBLIC ${VT_SRC})
target_link_libraries(vt_sessao PUBLIC vt_comum vt_fundacao vt_experimentos Qt6::Core nlohmann_json::nlohmann_json
  PRIVATE vt_vips_adiado)
list(APPEND VT_BIBLIOTECAS vt_sessao)

add_library(vt_sessao_ui STATIC
  ${VT_SRC}/telas/tela_execucao.cpp
  ${VT_SRC}/telas/tela_execucao_paineis.cpp
  ${VT_SRC}/telas/tela_instrucoes.cpp
  ${VT_SRC}/telas/tela_execucao_app.cpp)
# The binding to the main window stays an object of its own in a unity build:
# the tests link these screens without the main window, and must not pull the
# binding in with the parts they use.
set_source_files_properties(${VT_SRC}/telas/tela_execucao_app.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(vt_sessao_ui PUBLIC ${VT_SRC})
# The session's ending (its own subsystem) is called from the screen's end hooks.
target_link_libraries(vt_sessao_ui PUBLIC vt_comum vt_sessao vt_encerramento_ui vt_fundacao vt_experimentos vt_resultados vt_analytics Qt6::Widgets)
set_target_properties(vt_sessao_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_sessao_ui)
