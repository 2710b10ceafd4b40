# Session engine (core, no widgets) and the session and instructions screens.
add_library(vt_sessao STATIC
  ${VT_SRC}/telas/execucao/tempo.cpp
  ${VT_SRC}/telas/execucao/esquemas.cpp
  ${VT_SRC}/telas/execucao/motor.cpp)
target_include_directories(vt_sessao PUBLIC ${VT_SRC})
target_link_libraries(vt_sessao PUBLIC vt_comum Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_sessao)
