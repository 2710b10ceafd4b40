#pragma once
// The form that changes one staff profile's password: the current password
// (when asked for), the new one twice, the checks in order, and the store.
// The checks may wait on the backend, so they run off the interface thread
// while the form shows it is busy. Shared by every screen that changes a
// staff password.

#include <functional>
#include <string>

#include <QPointer>

#include "telas/configuracoes/nucleo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::comum::estilo {
class Dialogo;
}

namespace veltramond::telas::configuracoes {

class FormSenha {
public:
    // Opens the form over `app` and returns it; it deletes itself on closing.
    static FormSenha* abrir(comum::AppTelas* app, const std::string& perfil_alvo, bool requer_senha_atual,
                            ServicosSenha servicos = servicos_senha_do_sistema());

    // Tests: the most recent open form (nullptr once closed).
    static FormSenha* atual();

    comum::estilo::Dialogo* janela = nullptr;
    QLineEdit* entry_atual = nullptr;
    QLineEdit* entry_nova = nullptr;
    QLineEdit* entry_confirmar = nullptr;
    QLabel* lbl_msg = nullptr;
    QPushButton* btn_salvar = nullptr;
    QPushButton* btn_cancelar = nullptr;
    bool salvando = false;

private:
    FormSenha() = default;
    // Save runs the checks off the interface thread; close does nothing
    // while a save is running.
    void _salvar();
    void _fechar();
    void _fim(ResultadoSenha r, const std::string& vigente = {});

    comum::AppTelas* app_ = nullptr;
    std::string perfil_;
    bool requer_ = true;
    ServicosSenha servicos_;
};

}  // namespace veltramond::telas::configuracoes
