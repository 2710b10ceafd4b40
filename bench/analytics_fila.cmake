# Usage-event queue: recording into, reading and clearing a full queue.
vt_bench(bench_analytics_fila
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/bench_fila.cpp
  LIBS vt_analytics)
