# Start-up of the built program: process start to profile screen, resident memory.
vt_bench(bench_app_arranque SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/bench_arranque.cpp)
target_compile_definitions(bench_app_arranque PRIVATE VT_BIN_DIR="${VT_BIN}")
add_dependencies(bench_app_arranque Veltramond)
