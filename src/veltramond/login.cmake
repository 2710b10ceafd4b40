# Staff passwords (check, 30-day cache, legacy file, change) without widgets.
add_library(vt_login STATIC
  ${VT_SRC}/dados/gerenciador_senhas.cpp)
target_include_directories(vt_login PUBLIC ${VT_SRC})
target_link_libraries(vt_login PUBLIC vt_comum vt_fundacao vt_instituicao Qt6::Core nlohmann_json::nlohmann_json)
list(APPEND VT_BIBLIOTECAS vt_login)

# The login screen, its confirmation and password recovery.
add_library(vt_login_ui STATIC
  ${VT_SRC}/telas/login/tela_login.cpp
  ${VT_SRC}/telas/login/tela_login_recuperacao.cpp)
target_include_directories(vt_login_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_login_ui PUBLIC vt_comum vt_login vt_fundacao vt_fundacao_ui vt_instituicao vt_app Qt6::Widgets Threads::Threads)
set_target_properties(vt_login_ui PROPERTIES AUTOMOC ON)
list(APPEND VT_BIBLIOTECAS vt_login_ui)
