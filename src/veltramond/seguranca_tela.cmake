# The security card of the Settings screen: the institution key on this
# machine, its creation, the recovery code, key-code entry and the hand-over
# to the institution's machines. The decisions (vt_seguranca) need no widgets.
add_library(vt_seguranca STATIC
  ${VT_SRC}/telas/seguranca/cerimonia.cpp)
target_include_directories(vt_seguranca PUBLIC ${VT_SRC})
target_link_libraries(vt_seguranca PUBLIC vt_comum vt_instituicao Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_seguranca)

add_library(vt_seguranca_ui STATIC
  ${VT_SRC}/telas/seguranca/janela_chave.cpp
  ${VT_SRC}/telas/seguranca/card_seguranca.cpp
  ${VT_SRC}/telas/seguranca/dialogos_chave.cpp
  ${VT_SRC}/telas/seguranca/confirmacao_k1.cpp)
target_include_directories(vt_seguranca_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_seguranca_ui PUBLIC vt_comum vt_seguranca vt_login vt_fundacao vt_fundacao_ui
  vt_fundacao_resumos vt_app Qt6::Widgets Threads::Threads)
set_target_properties(vt_seguranca_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_seguranca_ui)
# The Settings screen builds the card in its security place.
target_link_libraries(vt_tecnico_ui PUBLIC vt_seguranca_ui)
