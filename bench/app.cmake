# Start-up of the built program: process start to profile screen, resident memory.
vt_bench(bench_app_arranque SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/bench_arranque.cpp)
target_compile_definitions(bench_app_arranque PRIVATE VT_BIN_DIR="${VT_BIN}")
add_dependencies(bench_app_arranque Veltramond)

# What the start-up and memory benchmarks share, and their anchor: the
# plainest Qt Widgets program mapping a window.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VT_BANCO_XCB REQUIRED IMPORTED_TARGET xcb)
add_library(vt_banco_x STATIC ${CMAKE_CURRENT_SOURCE_DIR}/app/x_banco.cpp)
target_include_directories(vt_banco_x PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/app)
target_link_libraries(vt_banco_x PUBLIC vt_comum PRIVATE PkgConfig::VT_BANCO_XCB)
add_executable(ancora_qt ${CMAKE_CURRENT_SOURCE_DIR}/app/ancora_qt.cpp)
target_link_libraries(ancora_qt PRIVATE vt_comum vt_banco_x Qt6::Widgets)
set_target_properties(ancora_qt PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Process start to the first window mapped on a real X server (Xvfb).
vt_bench(bench_app_janela SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/bench_janela.cpp LIBS vt_banco_x)
target_compile_definitions(bench_app_janela PRIVATE VT_BIN_DIR="${VT_BIN}" VT_BENCH_DIR="${CMAKE_BINARY_DIR}/bench")
add_dependencies(bench_app_janela Veltramond ancora_qt)

# Resident memory at the profile screen and across ten sessions in one process.
vt_bench(bench_app_memoria SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/bench_memoria.cpp LIBS vt_banco_x ${VT_BIBLIOTECAS})
target_compile_definitions(bench_app_memoria PRIVATE VT_BIN_DIR="${VT_BIN}" VT_BENCH_DIR="${CMAKE_BINARY_DIR}/bench")
add_dependencies(bench_app_memoria ancora_qt)
