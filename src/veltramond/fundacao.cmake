# Foundation: folders, settings, atomic files, log, translation and colours
# (vt_fundacao, no widgets), the shared widgets (vt_fundacao_ui) and the
# shared summary texts, which read two other subsystems (vt_fundacao_resumos).

add_library(vt_fundacao STATIC
  ${VT_SRC}/_base.cpp
  ${VT_SRC}/log_arquivo.cpp
  ${VT_SRC}/dados/io_atomico.cpp
  ${VT_SRC}/dados/de_lado.cpp
  ${VT_SRC}/dados/pastas_escritas.cpp
  ${VT_SRC}/dados/json_entrada.cpp
  ${VT_SRC}/dados/numero_texto.cpp
  ${VT_SRC}/dados/celula_planilha.cpp
  ${VT_SRC}/dados/config_store.cpp
  ${VT_SRC}/dados/migracao.cpp
  ${VT_SRC}/telas/i18n.cpp
  ${VT_SRC}/telas/cores.cpp
  ${VT_SRC}/telas/normalizar.cpp
)
target_include_directories(vt_fundacao PUBLIC ${VT_SRC})
# The checkout path is known to one file only, so the compiler cache still
# serves every other file to a clone in another folder.
set_source_files_properties(${VT_SRC}/_base.cpp PROPERTIES
  COMPILE_DEFINITIONS VT_DIR_FONTES="${CMAKE_SOURCE_DIR}")
target_link_libraries(vt_fundacao PUBLIC vt_comum Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_fundacao)

add_library(vt_fundacao_ui STATIC
  ${VT_SRC}/telas/utils.cpp
  ${VT_SRC}/telas/fila_avisos.cpp
  ${VT_SRC}/telas/i18n_seletor.cpp
  ${VT_SRC}/telas/widgets_dropdown.h
  ${VT_SRC}/telas/widgets_dropdown.cpp
  ${VT_SRC}/telas/widgets_marca.cpp
  ${VT_SRC}/telas/widgets_scroll.h
  ${VT_SRC}/telas/widgets_scroll.cpp
  ${VT_SRC}/telas/widgets_canvas_lista.h
  ${VT_SRC}/telas/widgets_canvas_lista.cpp
)
target_include_directories(vt_fundacao_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_fundacao_ui PUBLIC vt_comum vt_fundacao Qt6::Core Qt6::Gui Qt6::Widgets)
list(APPEND VT_BIBLIOTECAS vt_fundacao_ui)

add_library(vt_fundacao_resumos STATIC ${VT_SRC}/telas/utils_resumos.cpp)
target_include_directories(vt_fundacao_resumos PUBLIC ${VT_SRC})
target_link_libraries(vt_fundacao_resumos PUBLIC vt_comum vt_fundacao vt_experimentos vt_resultados)
list(APPEND VT_BIBLIOTECAS vt_fundacao_resumos)
