#pragma once
// What the ending asks of the person and of the system, each replaceable by
// a test: the answers of its questions without showing them, its notices'
// texts instead of showing them, the clock of saving, the results folder,
// the folder picker and what ends the program. Empty: the real thing.

#include <functional>
#include <optional>
#include <string>

#include <QDateTime>

class QWidget;

namespace veltramond::telas::encerramento {

struct Costuras {
    std::function<std::optional<bool>()> resposta_pre_teste;
    std::function<void(const std::string&)> erro;
    std::function<QDateTime()> agora;
    std::function<void(QWidget*)> fechar_programa;
    std::function<std::string()> pasta_resultados;
    std::function<std::optional<bool>()> confirmar_fechar;
    std::function<std::optional<std::string>(const std::string& inicial)> escolher_pasta;
    std::function<void(const std::string&)> info;
    // The recovery dialog: gets its message, answers "copia" (a copy elsewhere) or "ok".
    std::function<std::string(const std::string&)> recuperacao;
};

// The seams of the endings and end screens that the main window builds:
// copied into each when it is built (tests of a whole road set them first).
Costuras& costuras_da_navegacao();

}  // namespace veltramond::telas::encerramento
