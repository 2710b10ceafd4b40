#pragma once
// What the profile screen's tests reach inside it: the panels the pointer
// lights, the dialogs and overlay it opens while they are open, and the
// commands behind its buttons.

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "telas/perfil/tela_perfil.h"

namespace veltramond::telas::perfil {

struct TelaPerfilTeste {
    // The class and research panels, in that order.
    static std::vector<QFrame*> paineis(const TelaPerfil* t)
    {
        std::vector<QFrame*> r;
        for (const auto& p : t->_paineis_hover) r.push_back(std::get<0>(p).data());
        return r;
    }
    static void conferir_ponteiro(TelaPerfil* t) { t->_poll_paineis(); }
    static void mostrar_aviso_update(TelaPerfil* t, const std::string& versao) { t->_mostrar_aviso_update(versao); }
    static void abrir_sobre(TelaPerfil* t) { t->_abrir_sobre(); }
    static void abrir_seletor_daltonismo(TelaPerfil* t) { t->_abrir_seletor_daltonismo(); }
    static QWidget* dlg_sobre(const TelaPerfil* t) { return t->_dlg_sobre; }
    static QWidget* dlg_consent(const TelaPerfil* t) { return t->_dlg_consent; }
    static QFrame* overlay(const TelaPerfil* t) { return t->_overlay; }
};

// The screen's fixed widgets, by name.
inline QPushButton* botao(const TelaPerfil* t, const char* nome)
{
    return t->findChild<QPushButton*>(QString::fromLatin1(nome));
}
inline QLabel* aviso_update(const TelaPerfil* t) { return t->findChild<QLabel*>(QStringLiteral("lbl_upd")); }

}  // namespace veltramond::telas::perfil
