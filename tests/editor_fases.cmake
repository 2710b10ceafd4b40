# Phase widgets of the editor: phase form, stimulus grid, phase list panel.
vt_teste(testes_editor_fases
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_fases/test_fase_frame.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_fases/test_mini_grade.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor_fases/test_lista_fases.cpp
  LIBS vt_editor_fases
  GUI)

# A window with the phase widgets over a stand-in editor, to look at them.
add_executable(olhar_editor_fases ${CMAKE_CURRENT_SOURCE_DIR}/editor_fases/olhar_editor_fases.cpp)
target_include_directories(olhar_editor_fases PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(olhar_editor_fases PRIVATE vt_comum vt_teste_suporte vt_editor_fases Qt6::Widgets)
add_dependencies(olhar_editor_fases vt_idiomas)
set_target_properties(olhar_editor_fases PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The same widgets under real X input (Xvfb + xdotool), through that window.
vt_teste(teste_editor_fases_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_fases/test_fases_x.cpp
  LIBS vt_teste_x nlohmann_json::nlohmann_json)
add_dependencies(teste_editor_fases_x olhar_editor_fases)
