# Picture and text galleries of the experiment editor: the pool of stimulus
# pictures (sub-folders, import and conversion, moves, trash, protection of
# pictures of locked experiments) and the instruction texts.
add_library(vt_galerias STATIC
  ${VT_SRC}/telas/galerias/nucleo.cpp
  ${VT_SRC}/telas/galerias/textos_docs.cpp
  ${VT_SRC}/telas/galerias/conversao.cpp
  ${VT_SRC}/telas/galerias/importacao.cpp
  ${VT_SRC}/telas/galerias/galeria_estimulos.cpp
  ${VT_SRC}/telas/galerias/galeria_estimulos_grade.cpp
  ${VT_SRC}/telas/galerias/galeria_estimulos_acoes.cpp
  ${VT_SRC}/telas/galerias/galeria_instrucoes.cpp
  ${VT_SRC}/telas/galerias/galeria_instrucoes_editores.cpp
  ${VT_SRC}/telas/galerias/dialogos.cpp
  ${VT_SRC}/telas/galerias/importar_imagens.cpp
)
target_include_directories(vt_galerias PUBLIC ${VT_SRC})
target_link_libraries(vt_galerias PUBLIC
  vt_comum vt_fundacao vt_fundacao_ui vt_experimentos vt_editor_base Qt6::Widgets Qt6::Concurrent
  PRIVATE vt_vips_adiado libzip::zip pugixml::pugixml Threads::Threads)
list(APPEND VT_BIBLIOTECAS vt_galerias)
