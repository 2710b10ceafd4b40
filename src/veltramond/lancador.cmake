# The analysis program's launcher and the download of its installer.
add_library(vt_lancador_ui STATIC
  ${VT_SRC}/telas/tela_analisador.cpp
  ${VT_SRC}/telas/tela_analisador_download.cpp
  $<IF:$<BOOL:${WIN32}>,${VT_SRC}/telas/tela_analisador_processo_win.cpp,${VT_SRC}/telas/tela_analisador_processo_linux.cpp>)
target_include_directories(vt_lancador_ui PUBLIC ${VT_SRC})
target_link_libraries(vt_lancador_ui PUBLIC vt_comum vt_fundacao vt_fundacao_ui vt_resultados vt_instituicao vt_app Qt6::Widgets Threads::Threads)
set_target_properties(vt_lancador_ui PROPERTIES AUTOMOC ON)
if(VT_DESENVOLVIMENTO)
  # A development build also finds the analyzer that this tree builds.
  set_property(SOURCE ${VT_SRC}/telas/tela_analisador.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    VT_ANALISADOR_COMPILADO="$<TARGET_FILE:VeltramondAnalisador>")
endif()
list(APPEND VT_BIBLIOTECAS vt_lancador_ui)
