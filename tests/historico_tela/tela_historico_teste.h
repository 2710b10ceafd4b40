/*
 * Static functions that forward to one member of the screen, table or dialog they are given and
 * hold no state of their own. The table and an open dialog are reached through the screen, and
 * those pointers then go into the functions for their types. A test can fill the screen's rows,
 * start a step such as the filtering directly, and read the outcome back without driving the
 * widgets. The object passed in is dereferenced unchecked, so it must be live.
 */
#pragma once
// The tests' view of the history screen, its table of sessions and its
// download dialog: what each keeps and the steps the tests start by hand.

#include <functional>
#include <string>
#include <vector>

#include <QPointer>

#include "telas/historico/tela_historico.h"

namespace veltramond::telas::historico {

struct TelaHistoricoTeste {
    using T = TelaHistorico;
    using Tab = _TabelaSessoes;
    using D = _DialogoDownload;

    // ---- the screen: rows, filters, detail strip ----
    static Tab* tabela(T* t) { return t->_tabela; }
    // The reference is to the screen's own vector, so rows a test writes here are the ones the
    // screen holds; it is valid only as long as the screen is.
    static std::vector<Linha>& dados(T* t) { return t->_dados; }
    static std::vector<Linha>& dados_filtrados(T* t) { return t->_dados_filtrados; }
    static QComboBox* opt_maquina(T* t) { return t->_opt_maquina; }
    static QComboBox* opt_exp(T* t) { return t->_opt_exp; }
    static comum::utils::DropdownI18n* opt_ambiente(T* t) { return t->_opt_ambiente; }
    static comum::utils::VarTexto* var_ambiente(T* t) { return t->_var_ambiente; }
    static comum::utils::VarTexto* var_maquina(T* t) { return t->_var_maquina; }
    static comum::utils::VarTexto* var_periodo(T* t) { return t->_var_periodo; }
    static comum::utils::VarTexto* var_exp(T* t) { return t->_var_exp; }
    static comum::utils::VarTexto* var_sujeito(T* t) { return t->_var_sujeito; }
    static QLineEdit* entry_sujeito(T* t) { return t->_entry_sujeito; }
    static QLabel* lbl_rodape(T* t) { return t->_lbl_rodape; }
    // Handed out as a QPointer, which turns null once its widget is destroyed, so a test can see
    // the strip go; a raw pointer copied earlier would dangle.
    static QPointer<QFrame>& painel_detalhe(T* t) { return t->_painel_detalhe; }
    static QPointer<D>& dialogo_aberto(T* t) { return t->_dialogo_aberto; }

    static void carregar(T* t) { t->_carregar(); }
    static void aplicar_filtros(T* t) { t->_aplicar_filtros(); }
    static void mostrar_detalhe(T* t, const Linha& row) { t->_mostrar_detalhe(row); }
    static void baixar_individual(T* t, const Linha& row) { t->_baixar_individual(row); }
    static void baixar_lote(T* t) { t->_baixar_lote(); }
    static void exportar_csv(T* t) { t->_exportar_csv(); }
    static std::string dialogo(T* t, const std::function<std::string()>& fn, QWidget* janela = nullptr)
    {
        return t->_dialogo(fn, janela);
    }

    // ---- the table ----
    static int desenhar_conteudo(Tab* tab, int largura) { return tab->_desenhar_conteudo(largura); }
    static void redesenhar(Tab* tab) { tab->_redesenhar(); }
    // A reference to the table's live state: copy it first to compare before and after a redraw.
    static const auto& rect_por_idx(const Tab* tab) { return tab->_rect_por_idx; }
    static const auto& sel_idx(const Tab* tab) { return tab->_sel_idx; }
    static const auto& linhas(const Tab* tab) { return tab->_linhas; }
    static const std::vector<int>& col_px(const Tab* tab) { return tab->_col_px; }
    static QColor cor_faixa(const Tab* tab, int idx) { return tab->_cor_faixa(idx); }
    static QGraphicsItem* glifo(const Tab* tab, int idx) { return tab->_glifo(idx); }

    // ---- the download dialog ----
    static QLabel* msg(D* d) { return d->_msg; }
    static QLabel* status(D* d) { return d->_status; }
    static QLineEdit* entry(D* d) { return d->_entry; }
    static QFrame* frame_btns(D* d) { return d->_frame_btns; }
    static void fechar(D* d) { d->_fechar(); }
};

}  // namespace veltramond::telas::historico
