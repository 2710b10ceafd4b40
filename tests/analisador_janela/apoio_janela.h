#pragma once
// Shared helpers of the window tests: session folders made from the engine's
// fixtures, and the message dialogs the window has open.

#include "janela/analisador.h"
#include "janela/lista_linhas.h"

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
                             const std::string& participante, bool absoluta = false, const std::string& titulo = {},
                             const std::string& data = {});
// A sealed file alone in its folder: no study key beside it, so it cannot open.
std::filesystem::path selado_sem_chave(const std::filesystem::path& pasta, const std::string& nome);

// Waits (bounded) for the load under way, if any, to show its files.
[[nodiscard]] bool esperar_carga(analisador::janela::App& app, int limite_ms = 30000);
// Waits (bounded) for the averaged chart under way, if any, to be drawn or refused.
[[nodiscard]] bool esperar_media(analisador::janela::App& app, int limite_ms = 30000);

// A list's rows as shown: text and fill.
int linhas(const analisador::janela::ListaLinhas& lista);
QString texto_linha(const analisador::janela::ListaLinhas& lista, int linha);
QColor cor_linha(const analisador::janela::ListaLinhas& lista, int linha);
// A click on a row: with the mouse where the list is on screen, else as the
// list reports one.
void clicar_linha(analisador::janela::ListaLinhas& lista, int linha);

struct Dialogo {
    QString tipo;
    QString texto;  // icon, two blanks, message
};
std::vector<Dialogo> dialogos(analisador::janela::App& app);
void fechar_dialogos(analisador::janela::App& app);

}  // namespace va_teste
