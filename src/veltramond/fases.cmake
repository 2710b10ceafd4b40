# Phase editing core: the phase record, the schedule catalogue, parameter
# values, phase validation and the records a save or a pre-test hands on.
# No widgets; the editor screen builds on it.

add_library(vt_fases STATIC
  ${VT_SRC}/telas/fases/catalogo.cpp
  ${VT_SRC}/telas/fases/valores.cpp
  ${VT_SRC}/telas/fases/registro.cpp
  ${VT_SRC}/telas/fases/validacao.cpp
  ${VT_SRC}/telas/fases/gravacao.cpp
)
target_include_directories(vt_fases PUBLIC ${VT_SRC})
target_link_libraries(vt_fases PUBLIC vt_comum vt_fundacao vt_experimentos Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_fases)
