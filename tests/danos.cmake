# Damaged store files: every store keeps the bytes it cannot use aside
# before its next write, and key files are never written over without a copy.
vt_teste(teste_danos
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/danos/test_danos.cpp
  LIBS vt_app)
