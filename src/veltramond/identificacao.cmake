# The identification screen (name entry, near-duplicate question, history prefetch).
add_library(vt_identificacao_ui STATIC
  ${VT_SRC}/telas/tela_identificacao.cpp)
target_include_directories(vt_identificacao_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_identificacao_ui PUBLIC vt_comum vt_encerramento vt_fundacao_ui vt_resultados vt_app Qt6::Widgets)
set_target_properties(vt_identificacao_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_identificacao_ui)
