vt_bench(bench_fundacao SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/bench_fundacao.cpp LIBS vt_fundacao)
target_compile_definitions(bench_fundacao PRIVATE VT_BIN_DIR="${VT_BIN}")
add_dependencies(bench_fundacao vt_idiomas)

vt_bench(bench_escrita_duravel SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fundacao/bench_escrita_duravel.cpp LIBS vt_fundacao)
