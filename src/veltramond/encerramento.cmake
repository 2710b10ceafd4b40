# Session ending: the session's results file, name rules and recent names
# (core, no widgets), and the ending paths and screens around them.
add_library(vt_encerramento STATIC
  ${VT_SRC}/telas/encerramento/csv_sessao.cpp
  ${VT_SRC}/telas/encerramento/nomes_participante.cpp)
target_include_directories(vt_encerramento PUBLIC ${VT_SRC})
target_link_libraries(vt_encerramento PUBLIC vt_comum vt_fundacao vt_experimentos vt_resultados Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_encerramento)
