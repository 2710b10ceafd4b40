#pragma once
// Shared helpers of the window tests: session folders made from the engine's
// fixtures, and the message dialogs the window has open.

#include "janela/analisador.h"

#include <QDialog>
#include <QLabel>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace va_teste {


// A session file copied from the engine's fixture with another participant
// (and optionally title and date).
std::filesystem::path sessao(const std::filesystem::path& pasta, const std::string& nome,
                             const std::string& participante, bool absoluta = false,
                             const std::string& titulo = {}, const std::string& data = {});
// A sealed file alone in its folder: no study key beside it, so it cannot open.
std::filesystem::path selado_sem_chave(const std::filesystem::path& pasta, const std::string& nome);

struct Dialogo {
    QString tipo;
    QString texto;  // icon, two blanks, message
};
std::vector<Dialogo> dialogos(analisador::App& app);
void fechar_dialogos(analisador::App& app);

}  // namespace va_teste
