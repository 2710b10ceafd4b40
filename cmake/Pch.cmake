# Precompiled headers: the standard library, the JSON library and Qt, built
# twice per build tree (once for core code, once for widget code) and reused
# by every target of the same kind. Core targets never see widget headers.
#
# A source that includes libvips (which must come before any Qt header, for
# glib's `signals`) is found by its include line and builds without them.

set(VT_PCH_NUCLEO
  <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <string>
  <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>
  <QByteArray> <QDateTime> <QList> <QObject> <QString> <QStringList> <QVariant>)
set(VT_PCH_UI ${VT_PCH_NUCLEO}
  <QColor> <QFont> <QFrame> <QHBoxLayout> <QImage> <QLabel> <QPainter> <QPixmap> <QPointer>
  <QPushButton> <QTimer> <QVBoxLayout> <QWidget>)

file(WRITE ${CMAKE_BINARY_DIR}/vt_pch_vazio.cpp "// precompiled headers only\n")
add_library(vt_pch_nucleo STATIC ${CMAKE_BINARY_DIR}/vt_pch_vazio.cpp)
target_link_libraries(vt_pch_nucleo PRIVATE vt_comum Qt6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(vt_pch_nucleo PRIVATE ${VT_PCH_NUCLEO})
add_library(vt_pch_ui STATIC ${CMAKE_BINARY_DIR}/vt_pch_vazio.cpp)
target_link_libraries(vt_pch_ui PRIVATE vt_comum Qt6::Widgets nlohmann_json::nlohmann_json)
target_precompile_headers(vt_pch_ui PRIVATE ${VT_PCH_UI})

# True in `saida` when `alvo` links `procurado`, directly or through other targets.
function(_vt_liga alvo procurado saida)
  set(vistos)
  set(pendentes ${alvo})
  while(pendentes)
    list(POP_FRONT pendentes t)
    if(t IN_LIST vistos OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND vistos ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND pendentes ${aliased})
    endif()
    if(t STREQUAL procurado OR aliased STREQUAL procurado)
      set(${saida} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(tipo ${t} TYPE)
    set(libs)
    if(NOT tipo STREQUAL "INTERFACE_LIBRARY")
      get_target_property(l ${t} LINK_LIBRARIES)
      if(l)
        list(APPEND libs ${l})
      endif()
    endif()
    get_target_property(li ${t} INTERFACE_LINK_LIBRARIES)
    if(li)
      list(APPEND libs ${li})
    endif()
    foreach(x ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" x "${x}")
      if(TARGET ${x})
        list(APPEND pendentes ${x})
      endif()
    endforeach()
  endwhile()
  set(${saida} FALSE PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)

_vt_alvos_em(${CMAKE_SOURCE_DIR} _vt_todos)
foreach(alvo ${_vt_todos})
  get_target_property(tipo ${alvo} TYPE)
  if(NOT (tipo STREQUAL "STATIC_LIBRARY" OR tipo STREQUAL "EXECUTABLE") OR alvo MATCHES "^vt_pch_")
    continue()
  endif()
  _vt_liga(${alvo} Qt6::Core com_qt)
  if(NOT com_qt)
    continue()
  endif()
  # libvips must come before any Qt header: such files build without the precompiled one.
  _vt_marcar_fontes_vips(${alvo} SKIP_PRECOMPILE_HEADERS)
  _vt_liga(${alvo} Qt6::Widgets com_widgets)
  if(com_widgets)
    target_precompile_headers(${alvo} REUSE_FROM vt_pch_ui)
  else()
    target_precompile_headers(${alvo} REUSE_FROM vt_pch_nucleo)
  endif()
endforeach()
