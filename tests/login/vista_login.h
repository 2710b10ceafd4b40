/*
 * Static functions read the login screen's internal members or call its internal commands, so
 * tests can check a state or drive a step without going through the mouse. They hold no state and
 * take the screen as an argument, so it must be alive at the call. Public fixed widgets are found
 * by object name instead.
 */
#pragma once
// What the login screen's tests reach inside it: the title and badge, the
// recovery box's steps as they stand (their widgets come and go), and the
// commands behind the buttons.

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "telas/login/tela_login.h"

namespace veltramond::telas::login {

struct TelaLoginTeste {
    static QLabel* titulo(const TelaLogin* t) { return t->_lbl_titulo; }
    static QLabel* selo(const TelaLogin* t) { return t->_lbl_badge; }
    // The reference points into the screen, so copy the text if it is needed after the screen is
    // deleted.
    static const std::string& cor_glow(const TelaLogin* t) { return t->_cor_btn_glow; }

    // Null for the profiles without recovery, so check it before going further into the box.
    static QFrame* box_recup(const TelaLogin* t) { return t->_box_recup; }
    static QPushButton* btn_recup_enviar(const TelaLogin* t) { return t->_btn_recup_enviar; }
    static QPushButton* btn_recup_salvar(const TelaLogin* t) { return t->_btn_recup_salvar; }
    static QLineEdit* entry_codigo(const TelaLogin* t) { return t->_entry_codigo; }
    static QLineEdit* entry_nova1(const TelaLogin* t) { return t->_entry_nova1; }
    static QLineEdit* entry_nova2(const TelaLogin* t) { return t->_entry_nova2; }
    static QLabel* lbl_recup_status(const TelaLogin* t) { return t->_lbl_recup_status; }
    static QButtonGroup* grupo_alvo(const TelaLogin* t) { return t->_grupo_alvo; }
    static const std::string& recup_alvo(const TelaLogin* t) { return t->_recup_alvo; }

    static void confirmar(TelaLogin* t) { t->_confirmar(); }
    static void alternar_ajuda(TelaLogin* t) { t->_toggle_ajuda(); }
    // With the defaults, resultado(t, false) stands for a plain wrong password.
    static void resultado(TelaLogin* t, bool ok, bool eh_resp = false,
                          dados::gerenciador::ConferenciaSenha c = dados::gerenciador::ConferenciaSenha::errada)
    {
        t->_resultado(ok, eh_resp, c);
    }
    static void abrir_recuperacao(TelaLogin* t) { t->_abrir_recuperacao(); }
    static void mostrar_fase_codigo(TelaLogin* t, const std::string& alvo) { t->_mostrar_fase_codigo(alvo); }
    static void salvar_nova_senha(TelaLogin* t, const std::string& alvo) { t->_salvar_nova_senha(alvo); }
};

// The screen's fixed widgets, by name.
inline QPushButton* botao(const TelaLogin* t, const char* nome)
{
    // Searches all levels below the screen and gives null when the name is absent, which tests use
    // to show that a control was not built.
    return t->findChild<QPushButton*>(QString::fromLatin1(nome));
}

}  // namespace veltramond::telas::login
