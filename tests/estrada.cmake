# The whole road of a participant through the real main window, offscreen:
# profile, name, experiment, instructions, a scripted session and the end
# screen, with the session file compared byte for byte.
vt_teste(teste_estrada
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/estrada/test_estrada.cpp
  LIBS ${VT_BIBLIOTECAS} Qt6::Test
  GUI)

# The same road through the built program on its own Xvfb, with real X input
# (xdotool) and screenshots. Skipped where Xvfb or xdotool is absent.
vt_teste(teste_estrada_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/estrada/test_estrada_x.cpp
  LIBS vt_fundacao vt_teste_x)
add_dependencies(teste_estrada_x Veltramond)
