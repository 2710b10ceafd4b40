# Picture and text galleries: file rules, conversion, and the two panels.
vt_teste(testes_galerias
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_nucleo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_conversao.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_galerias_ui.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_galeria_grade.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/galerias/vips_leitura.cpp
  LIBS vt_galerias libzip::zip Qt6::Widgets PkgConfig::VIPS
  GUI)

# The two galleries in a window of their own, for the X walk and screenshots.
add_executable(vitrine_galerias ${CMAKE_CURRENT_SOURCE_DIR}/galerias/vitrine.cpp)
target_link_libraries(vitrine_galerias PRIVATE vt_comum vt_galerias Qt6::Widgets)
set_target_properties(vitrine_galerias PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(vitrine_galerias vt_idiomas)

# The galleries on their own Xvfb with real X input (xdotool). Skipped where those are absent.
vt_teste(teste_galerias_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/galerias/test_galerias_x.cpp
  LIBS vt_teste_x)
add_dependencies(teste_galerias_x vitrine_galerias)
