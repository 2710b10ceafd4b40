# Settings shared by every target of the tree.
option(VT_WERROR "Treat warnings as errors" OFF)
option(VT_DESENVOLVIMENTO "Build that counts as running from a source checkout" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(CMAKE_AUTOMOC ON)
# Each QObject class's meta-object code is included at the end of its .cpp
# (#include "moc_<name>.cpp"), so that it compiles in that file's batch,
# where the Qt headers are read already, instead of in a mocs_compilation.cpp
# of its own that reads them again: some 10 s of compiler time per screen
# library. A new QObject header gets the same line in its .cpp.

# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the
# tree (scripts/sanitizar.sh builds such a tree apart and runs the suite).
# Undefined behaviour stops the process like a memory fault does, so a
# finding fails its test instead of scrolling past in the output.
option(VT_SANITIZAR "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VT_SANITIZAR)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The LLVM linker takes about a quarter of the CPU the default one does on
# our hundred executables; the default stays where it is not installed.
option(VT_LLD "Link with the LLVM linker when it is installed" ON)
if(VT_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VT_TEM_LLD)
  if(VT_TEM_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

add_library(vt_comum INTERFACE)
target_compile_options(vt_comum INTERFACE -Wall -Wextra -Wpedantic -Wold-style-cast -Wno-missing-field-initializers)
if(VT_WERROR)
  target_compile_options(vt_comum INTERFACE -Werror)
endif()
# GCC's "may be used uninitialized" follows values through the inlined code,
# and the sanitizers' checks on every load and store change what it can see:
# in this build alone it reports std::regex's own members as uninitialized
# (libstdc++ headers, reached from the analysis program). The normal build
# keeps the warning, so a real case is still caught there.
if(VT_SANITIZAR)
  target_compile_options(vt_comum INTERFACE -Wno-maybe-uninitialized)
endif()
target_compile_definitions(vt_comum INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<BOOL:${VT_DESENVOLVIMENTO}>:VT_DESENVOLVIMENTO=1>)
