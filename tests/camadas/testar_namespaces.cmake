# Run by CTest: cmake -DNAMESPACES_CMAKE=<cmake/Namespaces.cmake> -DPASTA=<scratch> -P testar_namespaces.cmake
cmake_minimum_required(VERSION 3.25)
include(${NAMESPACES_CMAKE})
include(${CMAKE_CURRENT_LIST_DIR}/casos.cmake)

# One file per case: its path under the program's folder, its text (\n a
# new line, % a semicolon) and whether the check must refuse it.
set(casos
  "sessao/a.cpp|namespace veltramond::sessao {\nint a%\n}|nao"
  "telas/comum/b.h|namespace veltramond::telas::comum {\nint b%\n}|nao"
  "dados/c.h|namespace veltramond::dados::gerenciador {\nint c%\n}|nao"
  "d.cpp|namespace veltramond {\nint d%\n}|nao"
  "telas/login/e.h|namespace veltramond::telas::janela {\nclass VeltramondApp%\n}\nnamespace veltramond::telas::login {\nint e%\n}|nao"
  "cripto/f.cpp|namespace fs = std::filesystem%\nnamespace veltramond::cripto {\nnamespace cz = veltramond::cripto::zk%\n}|nao"
  "cripto/g.cpp|namespace veltramond::cripto::interno {\nnamespace {\nint g%\n}\n}|nao"
  "cripto/h.cpp|namespace veltramond::sync::cripto {\nint h%\n}|sim"
  "sessao/i.h|namespace veltramond::telas::execucao {\nint i%\n}|sim"
  "telas/login/j.cpp|namespace veltramond::telas {\nint j%\n}|sim"
  "telas/comum/k.cpp|  inline namespace veltramond::telas::comumx {\nint k%\n}|sim"
  "base/l.h|namespace veltramond {\nint l%\n}|sim"
  "rede/m.h|namespace veltramond::rede {\nint m%\n}\nnamespace veltramond::instituicao::supabase_config\n{\nint m2%\n}|sim"
  "base/n.h|namespace veltramond::telas::i18n {\nclass Tabela%\nint n%\n}|sim"
  "telas/dialogos/p.cpp|namespace veltramond::telas::experimentos {\nvoid TelaExperimentos::f() {}\n}|nao"
  "cripto/q.inl|namespace veltramond::telas {\nint q%\n}|sim"
  "base/o.h|// namespace veltramond::telas {\nnamespace veltramond::base {\n}  // namespace veltramond::telas|nao")

file(REMOVE_RECURSE ${PASTA})
vt_escrever_casos(${PASTA} "" "\n" esperados ${casos})
_vt_namespaces_fora(${PASTA} veltramond erros telas/dialogos/p.cpp)
vt_nomes_das_mensagens("${erros}" " opens " achados)
vt_conferir_casos("namespace check" "${esperados}" "${achados}" "${erros}")

# The configuration stops on a namespace out of its folder and goes on without one.
vt_conferir_parada(${PASTA} "sessao/i.h opens veltramond::telas::execucao, its folder is veltramond::sessao" "${esperados}"
  COMANDO ${CMAKE_COMMAND} -DRAIZ=${PASTA} -DPROGRAMA=veltramond -DEXCECOES=telas/dialogos/p.cpp -P ${NAMESPACES_CMAKE})
file(REMOVE_RECURSE ${PASTA})
