#pragma once
// The session's ending on the session screen: once per session, the usage
// event, the history record, the results file with its upload, and then the
// end screen, the program's end, or (pre-test) the save question and the way
// back. The session screen calls these with itself and its main window.

#include <functional>
#include <optional>

#include "dados/csv_sessao.h"
#include "sessao/fim_sessao.h"
#include "telas/execucao/app_sessao.h"

class QPushButton;
class QWidget;

namespace veltramond::telas::execucao {
class TelaExecucao;
}

namespace veltramond::telas::encerramento {

using dados::csv_sessao::CsvSalvo;
using dados::csv_sessao::Json;
using sessao::fim_sessao::EntradaSessao;

// The normal ending; the engine has already set `_encerrado` and stopped its timers.
void encerrar_experimento(execucao::TelaExecucao& tela, execucao::AppSessao& app);
// The ending after Escape's End: the same first steps, then the saved-data step.
void esc_salvar_e_avisar(execucao::TelaExecucao& tela, execucao::AppSessao& app);

// The window's close request during a session: the question, then the normal
// ending with the program's end after the file (not in a pre-test).
void solicitar_encerramento(execucao::TelaExecucao& tela, execucao::AppSessao& app, bool fechar_app);
// A termination signal (logout, shutdown, Ctrl+C) during a session: the
// window close's ending without its question, the file written (or
// recovered) before the program ends. After the ending, only the program's end.
void encerrar_por_sinal(execucao::TelaExecucao& tela, execucao::AppSessao& app);
// Escape during a session: the Continue / End dialog; End runs esc_salvar_e_avisar.
void esc_encerrar(execucao::TelaExecucao& tela, execucao::AppSessao& app);

// Writes the file (into the recovery folder when the results folder refuses
// it), stores `csv_caminho`, starts the upload (not in a pre-test). When
// neither folder takes it, the result holds the bytes and nothing is stored.
CsvSalvo salvar_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app);
void disparar_upload_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app, const std::string& caminho, const std::string& ts);
// The pre-test's "keep the file?" question; the answer comes through `callback`, exactly once.
void perguntar_salvar_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app, std::function<void(bool)> callback);
void voltar_apos_pre_teste(execucao::TelaExecucao& tela, execucao::AppSessao& app);
// After Escape: the file (error dialog on failure), then the saved-data step, then back to the origin.
void continuar_esc_salvar(execucao::TelaExecucao& tela, execucao::AppSessao& app);

// The copy button of the end screen (`tela_final`) or of the saved-data dialog
// (`topo`: the window whose always-on-top yields to the folder picker).
QPushButton* botao_copia(QWidget* pai, execucao::AppSessao& app, const std::string& csv, QWidget* topo, bool tela_final,
                         int largura, int altura, int fonte);

EntradaSessao entrada_da_tela(execucao::TelaExecucao& tela, execucao::AppSessao& app);

// Seams for tests: the pre-test question's answer without showing it, the
// error dialog's message instead of showing it, the clock of saving, and what
// ends the program.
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
Costuras& costuras();

}  // namespace veltramond::telas::encerramento
