# A staff member's first minutes in the built program on its own Xvfb, with
# real X input: the start-up and login notices one at a time, Escape in open
# lists, the keyboard after the stimulus overlay, and the close question
# staying above the main window when the splash goes. Skipped where Xvfb or
# xdotool are absent.
vt_teste(teste_primeiro_uso_x
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/primeiro_uso/test_primeiro_uso_x.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/primeiro_uso/test_dialogos_x.cpp
  LIBS vt_fundacao vt_teste_x)
add_dependencies(teste_primeiro_uso_x Veltramond)
