#pragma once
// What the identification screen's tests reach inside it: the command
// behind Continue, the colours and environment the profile chose, the
// rules' label and what follows it, and the button-name shortening.

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "telas/identificacao/tela_identificacao.h"

namespace veltramond::telas::identificacao {

struct TelaIdentificacaoTeste {
    static void continuar(TelaIdentificacao* t) { t->_continuar(); }
    static const std::string& ambiente(const TelaIdentificacao* t) { return t->_ambiente; }
    static const std::string& cor_glow(const TelaIdentificacao* t) { return t->_cor_glow; }
    static const std::string& cor_hover(const TelaIdentificacao* t) { return t->_cor_hover; }
    static QLabel* lbl_regras(const TelaIdentificacao* t) { return t->_lbl_regras; }
    static QWidget* apos_regras(const TelaIdentificacao* t) { return t->_apos_regras; }
    static std::string encurtar(const std::string& n) { return TelaIdentificacao::_trunc(n); }
};

// Continue, by its name.
inline QPushButton* btn_continuar(const QWidget* t)
{
    return t->findChild<QPushButton*>(QStringLiteral("btn_continuar"));
}

}  // namespace veltramond::telas::identificacao
