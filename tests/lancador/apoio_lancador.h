#pragma once
// One stand-in main window for the whole test program, the dialog's parts
// the tests read, and bounded waits that process events until a condition
// holds.

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "../app/apoio_app.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "telas/lancador/tela_analisador.h"

namespace veltramond::telas::lancador::tela_analisador {

// What the tests reach inside the download dialog: its folder and the
// seams of its worker threads.
struct DialogoDownloadTeste {
    static const std::string& pasta_csv(const _DialogoDownload* d) { return d->_pasta_csv; }
    static int workers_ativos() { return _DialogoDownload::_workers_ativos.load(); }
    static void ao_atualizar(std::function<void(const QString& linha, int barra)> f)
    {
        _DialogoDownload::_ao_atualizar_para_testes = std::move(f);
    }
};

}  // namespace veltramond::telas::lancador::tela_analisador

namespace vt_lancador_teste {

inline vt_teste::AppTelasFalso* janela()
{
    static vt_teste::AppTelasFalso* app = [] {
        auto* a = new vt_teste::AppTelasFalso();
        a->show();
        return a;
    }();
    return app;
}

// How many of the programs the window stepped back for have not given it back.
inline long cedida(const vt_teste::AppTelasFalso* a)
{
    return std::count(a->cedencias.begin(), a->cedencias.end(), true) -
           std::count(a->cedencias.begin(), a->cedencias.end(), false);
}

using Vista = veltramond::telas::lancador::tela_analisador::DialogoDownloadTeste;
inline QPushButton* botao(QWidget* dlg) { return dlg->findChild<QPushButton*>(QStringLiteral("_btn")); }
inline QPushButton* cancelar(QWidget* dlg) { return dlg->findChild<QPushButton*>(QStringLiteral("cancelar")); }
inline QProgressBar* barra(QWidget* dlg) { return dlg->findChild<QProgressBar*>(QStringLiteral("_barra")); }
inline QLabel* linha(QWidget* dlg) { return dlg->findChild<QLabel*>(QStringLiteral("_lbl_prog")); }

}  // namespace vt_lancador_teste
