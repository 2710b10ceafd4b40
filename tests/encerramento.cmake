vt_teste(testes_encerramento
  SOURCES encerramento/test_csv_sessao.cpp encerramento/test_nomes_participante.cpp
  LIBS vt_encerramento)
vt_teste(testes_encerramento_telas
  SOURCES encerramento/test_encerrar.cpp
  LIBS vt_encerramento_ui vt_sessao_ui Qt6::Test
  GUI)

# The session file as the analysis program reads it back: the two programs
# share no code, so this is where the writer and the reader meet.
vt_teste(testes_encerramento_analisador
  SOURCES encerramento/test_csv_lido_pelo_analisador.cpp
  LIBS vt_encerramento va_core)
