#pragma once
// The tests' view of the Settings screen: the state its cards keep and the
// steps the tests drive, by plain names.

#include <string>
#include <vector>

#include <QCheckBox>
#include <QPushButton>
#include <QString>

#include "telas/configuracoes/tela_tecnico.h"

namespace veltramond::telas::configuracoes {

struct TelaTecnicoTeste {
    using T = TelaTecnico;

    // Sizes and the button width that fits its texts.
    static const MedidasTecnico& m(const T* t) { return t->_m; }
    static int fit_btn_w(const T* t, int largura_min, const std::vector<QString>& textos, const QFont* fonte = nullptr)
    {
        return t->_fit_btn_w(largura_min, textos, fonte);
    }

    // Pending timers and the hover state.
    static auto& job_campi(T* t) { return t->_job_campi; }
    static auto& job_cripto(T* t) { return t->_job_cripto; }
    static auto& cards_hover(T* t) { return t->_cards_hover; }
    static auto& hover_geo(T* t) { return t->_hover_geo; }
    static auto& hover_last_ptr(T* t) { return t->_hover_last_ptr; }

    // Labels the tests read.
    static QLabel* lbl_ua_nota(T* t) { return t->_lbl_ua_nota; }
    static QLabel* lbl_ua_alvo(T* t) { return t->_lbl_ua_alvo; }
    static QLabel* lbl_estado_campi(T* t) { return t->_lbl_estado_campi; }
    static const std::vector<QPushButton*>& btns_senha(T* t) { return t->_btns_senha; }

    // The update card's state and steps.
    static std::string& estado_upd(T* t) { return t->_estado_upd; }
    static std::string& versao_update(T* t) { return t->_versao_update; }
    static std::string& url_download(T* t) { return t->_url_download; }
    static bool& download_em_andamento(T* t) { return t->_download_em_andamento; }
    static void confirmar_update(T* t) { t->_confirmar_update(); }
    static void iniciar_download(T* t) { t->_iniciar_download(); }
    static void executar_instalador(T* t, const std::string& caminho) { t->_executar_instalador(caminho); }
    static void mostrar_novidades_se_disponiveis(T* t, const std::string& notas)
    {
        t->_mostrar_novidades_se_disponiveis(notas);
    }
};

// The screen's switches and buttons, by their names.
inline QCheckBox* interruptor(const QWidget* t, const char* nome)
{
    return t->findChild<QCheckBox*>(QString::fromLatin1(nome));
}
inline QPushButton* botao(const QWidget* t, const char* nome)
{
    return t->findChild<QPushButton*>(QString::fromLatin1(nome));
}

}  // namespace veltramond::telas::configuracoes
