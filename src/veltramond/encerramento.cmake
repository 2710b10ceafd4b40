# Session ending: the session's results file, name rules and recent names
# (core, no widgets), and the ending paths and screens around them.
add_library(vt_encerramento STATIC
  ${VT_SRC}/telas/encerramento/csv_sessao.cpp
  ${VT_SRC}/telas/encerramento/nomes_participante.cpp
  ${VT_SRC}/telas/encerramento/fim_sessao.cpp
  ${VT_SRC}/telas/encerramento/copia_csv.cpp)
target_include_directories(vt_encerramento PUBLIC ${VT_SRC})
target_link_libraries(vt_encerramento PUBLIC vt_comum vt_fundacao vt_experimentos vt_resultados vt_sessao Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_encerramento)

# The ending on the session screen (its dialogs) and the screens of the area.
add_library(vt_encerramento_ui STATIC
  ${VT_SRC}/telas/encerramento/encerrar.cpp
  ${VT_SRC}/telas/encerramento/painel_nuvem.cpp
  ${VT_SRC}/telas/encerramento/form_email.cpp
  ${VT_SRC}/telas/tela_encerramento.cpp
  ${VT_SRC}/telas/encerramento/app_veltramond.cpp)
# The binding to the main window stays an object of its own in a unity build
# (the tests link these screens without the main window).
set_source_files_properties(${VT_SRC}/telas/encerramento/app_veltramond.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(vt_encerramento_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_encerramento_ui PUBLIC vt_comum vt_encerramento vt_sessao vt_sessao_ui vt_fundacao vt_fundacao_ui vt_resultados vt_instituicao Qt6::Widgets)
set_target_properties(vt_encerramento_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_encerramento_ui)
