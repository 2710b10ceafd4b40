# Experiment store, archives, figure protection, reinforcement settings,
# recording mode and sound player.
vt_teste(testes_experimentos
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_gerenciador.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_vltmd.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_protecao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_reforco.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_registro.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/experimentos/test_som.cpp
  LIBS vt_experimentos libzip::zip PkgConfig::SNDFILE)
add_dependencies(testes_experimentos vt_sons)
