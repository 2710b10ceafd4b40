#pragma once
// A session that no folder took (the disk holding the results and the
// recovery folders is full or read-only): its bytes stay in memory, and the
// person is asked to save a copy somewhere else, or told what is lost before
// discarding it. Until one of the two happens the program neither closes nor
// moves on to another session.

#include <optional>
#include <string>

#include "dados/csv_sessao.h"
#include "telas/encerramento/costuras.h"

class QWidget;

namespace veltramond::telas::encerramento {

// True while a session's bytes are held and asked about.
bool sessao_retida();

// Runs the question until a copy is saved (its path) or the session is
// discarded (nullopt). Returns at once (nullopt) when `r` holds nothing.
std::optional<std::string> pedir_lugar_para_retida(QWidget* janela, const dados::csv_sessao::CsvSalvo& r,
                                                   const Costuras& costuras);

// The question's text, for the dialog and for looking at it.
std::string texto_retida(const dados::csv_sessao::CsvSalvo& r);
// Each folder that refused the session's file, one paragraph each: the
// results folder asked for first, then the one used in its place, then (for
// a held session) the recovery folder.
std::string texto_recusas(const dados::csv_sessao::CsvSalvo& r);

}  // namespace veltramond::telas::encerramento
