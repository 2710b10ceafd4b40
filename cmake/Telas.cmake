# A build without the screens (-DVT_TELAS=OFF): every core library of both
# programs and the core's own tests, with Qt Widgets never looked for, so
# that the linker proves what the layer check (cmake/Camadas.cmake) reads
# in the sources. Left out: src/veltramond/telas/, both executables, the
# analysis program's window and charts, benchmarks, installation, and
# every test that needs one of those.
include_guard(GLOBAL)
option(VT_TELAS "Build the screens and the programs (OFF: the core libraries and their tests only, without Qt Widgets)" ON)

# vt_fora_sem_telas(<targets>...): targets that a build without the screens
# does not declare. The screens' own libraries need no word: each is named
# after its folder, vt_telas_<folder>...
function(vt_fora_sem_telas)
  set_property(GLOBAL APPEND PROPERTY VT_ALVOS_DE_TELA ${ARGN})
endfunction()
vt_fora_sem_telas(Veltramond Qt6::Widgets Qt6::Svg Qt6::SvgWidgets Qt6::PrintSupport Qt6::Concurrent
  QCustomPlotQt6::QCustomPlotQt6)

# vt_precisa_de_telas(<out> <targets>...): TRUE in <out> when one of the
# targets is left out of a build without the screens.
function(vt_precisa_de_telas saida)
  get_property(fora GLOBAL PROPERTY VT_ALVOS_DE_TELA)
  foreach(alvo ${ARGN})
    if(alvo MATCHES "^vt_telas_" OR alvo IN_LIST fora)
      set(${saida} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${saida} FALSE PARENT_SCOPE)
endfunction()

# vt_so_com_telas(): what follows in the calling CMakeLists.txt builds or
# runs the screens or a program (a window, a walk through the built program),
# and a build without the screens stops reading that file here. At the top of
# a test area that is all screens; lower down in one whose core tests come
# first. A test that links a screen's library, or needs a QApplication, is
# left out on its own (vt_teste).
macro(vt_so_com_telas)
  if(NOT VT_TELAS)
    set_property(GLOBAL APPEND PROPERTY VT_PARTES_DE_TELA ${CMAKE_CURRENT_LIST_FILE})
    return()
  endif()
endmacro()
