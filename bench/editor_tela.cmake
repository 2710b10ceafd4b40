# Experiment editor: opening a 10-phase experiment of 9 pictures per phase
# and switching phases, beside the floor of reading its record.
vt_bench(bench_editor_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/bench_editor.cpp
  LIBS vt_editor_tela vt_app)
target_compile_definitions(bench_editor_tela PRIVATE VT_BIN_DIR="${VT_BIN}")
add_dependencies(bench_editor_tela vt_idiomas)
