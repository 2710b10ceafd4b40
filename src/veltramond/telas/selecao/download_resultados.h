#pragma once
// The download of a participant's earlier result files from an experiment's
// label on the selection screen: the destination dialog (this computer or an
// e-mail address), its address form, and the label's states while the worker
// lists, downloads and saves or sends the files.

#include <functional>
#include <string>

#include <QString>
#include <nlohmann/json.hpp>

#include "dados/historico.h"

class QDialog;
class QLabel;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::selecao {

// Sizes of the download dialog.
struct MedidasDownload {
    int font_b, font_s, btn_h, w_dlg, h_dlg, btn_w2;
};
MedidasDownload medidas_download(int sw, int sh);
// Whether the download may go by e-mail for this profile; for students the
// switch `email_aluno_ativo` of the settings file at `caminho_config` decides
// (absent, unreadable or not JSON: allowed).
bool email_permitido(const std::string& perfil, const std::string& caminho_config);
// The typed address (blanks around it already removed) is taken: an "@" with
// a "." after the last one, and one plain mailbox that cannot add recipients
// or headers.
bool email_aceito(const std::string& endereco);

// The listing of the participant's stored files and one file's download, and
// both together into a folder (dados::historico).
using ListarCsvs = dados::historico::ListarCsvs;
using BaixarCsv = dados::historico::BaixarCsv;
using dados::historico::listar_e_baixar;

// The download label's look, the same in every state but for the text colour.
QString estilo_lbl_dl(const QString& cor_texto);

// What one download label stands for: the experiment and whose files.
struct ItemDownload {
    nlohmann::ordered_json exp;
    std::string inst, sujeito, slug;
};

// A click on the download label `lbl`, whose click binding the caller has
// already taken away. Students without e-mail and participants save into the
// results folder at once (nullptr); everyone else gets the destination
// dialog over `app`, which is returned. Closing that dialog without a choice
// runs `ao_fechar_sem_acao`; a choice hands the label over to the worker.
QDialog* baixar_resultados(comum::AppTelas* app, QLabel* lbl, const ItemDownload& item, const ListarCsvs& listar,
                           std::function<void()> ao_fechar_sem_acao);

}  // namespace veltramond::telas::selecao
