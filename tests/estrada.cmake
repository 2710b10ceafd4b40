# The whole road of a participant through the real main window, offscreen:
# profile, name, experiment, instructions, a scripted session and the end
# screen, with the session file compared byte for byte.
vt_teste(teste_estrada
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/estrada/test_estrada.cpp
  LIBS ${VT_BIBLIOTECAS} Qt6::Test
  GUI)
