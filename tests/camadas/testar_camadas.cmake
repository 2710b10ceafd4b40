# Run by CTest: cmake -DCAMADAS_CMAKE=<cmake/Camadas.cmake> -DPASTA=<scratch> -P testar_camadas.cmake
cmake_minimum_required(VERSION 3.25)
include(${CAMADAS_CMAKE})
include(${CMAKE_CURRENT_LIST_DIR}/casos.cmake)
set(camadas "base" "dados" "sessao fases" "telas")

# One file per case: its path under the program's folder, its include line
# (\t a tab) and whether the rule must refuse it.
set(casos
  "dados/a.cpp|#include \"telas/comum/utils.h\"|sim"
  "dados/b.cpp|#  include \"telas/comum/utils.h\"|sim"
  "dados/c.cpp|    #include \"telas/comum/utils.h\"|sim"
  "dados/d.cpp|\t#\tinclude\t\"telas/comum/utils.h\"|sim"
  "dados/e.h|# include <telas/comum/utils.h>|sim"
  "dados/sub/f.cpp|#include \"../../telas/comum/utils.h\"|sim"
  "base/g.cpp|#include \"dados/config.h\"|sim"
  "sessao/h.cpp|#include \"fases/fase.h\"|nao"
  "dados/i.cpp|#include \"base/_base.h\"|nao"
  "telas/janela/j.cpp|#include \"telas/comum/utils.h\"|nao"
  "dados/k.cpp|#include <nlohmann/json.hpp>|nao"
  "dados/l.cpp|#include <QtCore/QString>|nao"
  "dados/m.cpp|// #include \"telas/comum/utils.h\"|nao"
  "dados/n.cpp|#include \"l.h\" // not telas/comum/utils.h|nao"
  "dados/o.cpp|#include \"../base/_base.h\"|nao"
  # Read however the compiler still reads them: after a block comment, over
  # a line continued with a backslash, past a `/*` that opens no comment, in
  # a file of any extension a source includes.
  "dados/p.cpp|/* x */ #include \"telas/comum/utils.h\"|sim"
  "dados/q.cpp|/* x\n y */ #include \"telas/comum/utils.h\"|sim"
  "dados/r.cpp|#\\\\ninclude \"telas/comum/utils.h\"|sim"
  "dados/s.cpp|#include \\\\n  \"telas/comum/utils.h\"|sim"
  "dados/t.cpp|const char* s = \"/*\"%\n#include \"telas/comum/utils.h\"\nconst char* t = \"*/\"%|sim"
  "dados/u.cpp|// a /* b\n#include \"telas/comum/utils.h\"\n// c */|sim"
  "dados/v.inl|#include \"telas/comum/utils.h\"|sim"
  "dados/w.ipp|#include \"telas/comum/utils.h\"|sim"
  "dados/x.tpp|#include \"telas/comum/utils.h\"|sim"
  "dados/y.cpp|#include \"y.def\"|nao"
  "dados/y.def|#include \"telas/comum/utils.h\"|sim"
  # ...and nowhere it reads none: inside comments (a `//` one continued
  # too), a folder of the file's own found before the program's.
  "dados/na.cpp|/* #include \"telas/comum/utils.h\" */|nao"
  "dados/nb.cpp|/*\n#include \"telas/comum/utils.h\"\n*/|nao"
  "dados/nc.cpp|// a \\\\n#include \"telas/comum/utils.h\"|nao"
  "dados/nd.cpp|int a% /* x */ int b% // #include \"telas/comum/utils.h\"|nao"
  "dados/ne/ne.cpp|#include \"telas/x.h\"|nao"
  "dados/ne/telas/x.h|// x|nao")

file(REMOVE_RECURSE ${PASTA})
vt_escrever_casos(${PASTA} "// case\n" "\nint x;\n" esperados ${casos})
_vt_inclusoes_proibidas(${PASTA} "${camadas}" erros)
vt_nomes_das_mensagens("${erros}" " includes " achados)
vt_conferir_casos("layer check" "${esperados}" "${achados}" "${erros}")

# The configuration stops on a forbidden include and goes on without one.
vt_conferir_parada(${PASTA} "dados/b.cpp includes telas/comum/utils.h" "${esperados}"
  COMANDO ${CMAKE_COMMAND} -DRAIZ=${PASTA} "-DCAMADAS=${camadas}" -P ${CAMADAS_CMAKE})
file(REMOVE_RECURSE ${PASTA})
