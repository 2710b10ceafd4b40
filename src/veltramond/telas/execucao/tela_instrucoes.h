#pragma once
// The instructions screen: the chosen experiment's instruction text between
// the choice of an experiment and the session.

#include <QFrame>
#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::execucao {

class TelaInstrucoes : public QFrame {
    Q_OBJECT

public:
    explicit TelaInstrucoes(comum::AppTelas* app,
                            const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());

    // The text shown: the stripped instructions cut to their first 25 lines.
    static std::string texto_exibido(const std::string& instrucoes);

    QLabel* lbl_texto = nullptr;
    QPushButton* btn_voltar = nullptr;
    QPushButton* btn_continuar = nullptr;

private:
    void _continuar();
    void _voltar();

    comum::AppTelas* app_;
};

}  // namespace veltramond::telas::execucao
