# Experiment store, archives, figure protection, conditioned-reinforcement
# settings, click-recording mode and the sound player (core, no widgets).

set(VT_SOM_PLATAFORMA ${VT_SRC}/telas/som_linux.cpp)

add_library(vt_experimentos STATIC
  ${VT_SRC}/dados/gerenciador.cpp
  ${VT_SRC}/dados/gerenciador_vltmd.cpp
  ${VT_SRC}/dados/texto_lista.cpp
  ${VT_SRC}/dados/zip_memoria.cpp
  ${VT_SRC}/dados/zip_extracao.cpp
  ${VT_SRC}/dados/gerenciador_protecao.cpp
  ${VT_SRC}/dados/reforco.cpp
  ${VT_SRC}/dados/registro.cpp
  ${VT_SRC}/telas/som.cpp
  ${VT_SRC}/telas/som_sndfile_adiado.cpp
  ${VT_SOM_PLATAFORMA}
  ${VT_SRC}/sync/publicador.cpp
)
target_include_directories(vt_experimentos PUBLIC ${VT_SRC})
target_link_libraries(vt_experimentos PUBLIC
  vt_comum vt_fundacao Qt6::Core nlohmann_json::nlohmann_json libzip::zip PRIVATE ${CMAKE_DL_LIBS})
# libsndfile is opened on first use (telas/som_sndfile_adiado.cpp): its header, no link.
target_include_directories(vt_experimentos SYSTEM PRIVATE $<TARGET_PROPERTY:PkgConfig::SNDFILE,INTERFACE_INCLUDE_DIRECTORIES>)
list(APPEND VT_BIBLIOTECAS vt_experimentos)
