# Experiment editor: opening a 10-phase experiment of 9 pictures per phase
# and switching phases, beside the floor of reading its record.
vt_bench(bench_editor_tela
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_tela/bench_editor.cpp
  LIBS vt_editor_tela vt_app)
