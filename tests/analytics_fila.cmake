# Usage analytics: event queue, collector and consent keys, sender, the
# institution-wide decision and the update trace.

vt_teste(analytics_fila
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/test_fila.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/test_coletor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/test_enviador.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/test_institucional.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analytics_fila/test_anonimizar.cpp
  LIBS vt_analytics vt_backend_falso Qt6::Core)
