#pragma once
// The end screen: the session is over, the name it was recorded under, where
// its file lies, and the way back to the experiment selection.

#include <memory>
#include <string>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "dados/upload_sessao.h"
#include "telas/encerramento/form_email.h"
#include "telas/encerramento/painel_nuvem.h"
#include "telas/encerramento/costuras.h"
#include "telas/comum/estilo_cores.h"
#include "sessao/tempo.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::encerramento {

class TelaEncerramento : public QFrame {
    Q_OBJECT

public:
    TelaEncerramento(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    // `tempo` runs the upload countdown; `nuvem` carries the upload module's
    // calls and `costuras` the copy's picker and notices (tests replace them).
    explicit TelaEncerramento(comum::AppTelas& app, std::unique_ptr<sessao::Tempo> tempo = nullptr,
                              encerramento::PainelNuvem::Opcoes nuvem = {}, Costuras costuras = {});
    ~TelaEncerramento() override;

    static constexpr int ESPERA_NUVEM = 30;

    QLabel* lbl_participante = nullptr;
    QLabel* lbl_arquivo = nullptr;
    QLabel* lbl_pasta = nullptr;
    QPushButton* btn_encerrar = nullptr;
    QPushButton* btn_salvar = nullptr;
    QPushButton* btn_email = nullptr;
    QPointer<encerramento::FormEmailCSV> form_email;
    encerramento::PainelNuvem* painel = nullptr;

    // The seams of the copy button (tests change them between steps).
    Costuras& costuras() { return *costuras_; }

private:
    friend struct TelaEncerramentoTeste;  // the tests' view of the screen's parts

    // The screen's steps, over its sizes and layouts.
    struct Montagem;
    void _por_titulo(Montagem& m);
    void _por_resumo(Montagem& m);
    void _por_nuvem(Montagem& m, encerramento::PainelNuvem::Opcoes& nuvem);
    void _por_copia_e_email(Montagem& m);
    void _por_rodape(Montagem& m);

    // Leaves for "selecao" unless the upload countdown holds the exit.
    void _encerrar();
    bool _bloqueado_nuvem = false;

    comum::AppTelas* app_;
    std::shared_ptr<Costuras> costuras_;
    std::unique_ptr<sessao::Tempo> tempo_;
    dados::upload_sessao::Assinante _pintar_nuvem;
};

// One summary row (label, value) and its separator line under it; returns the value's label.
QLabel* _linha(QWidget* parent, QVBoxLayout* lay, const QString& label, const QString& valor, int font_size, int sh,
               const char* cor_valor = comum::estilo::cor::texto);

}  // namespace veltramond::telas::encerramento
