#pragma once
// The cloud upload status panel: what became of the session file's upload,
// an exit held for at most ESPERA_NUVEM seconds while an attempt runs, and a
// retry after a failure or a timeout.

#include <functional>
#include <string>

#include <QFrame>
#include <QPointer>

#include "dados/upload_sessao.h"
#include "sessao/tempo.h"

class QLabel;
class QPushButton;

namespace veltramond::telas::encerramento {

class PainelNuvem : public QFrame {
public:
    struct Opcoes {
        int espera = 30;
        int font = 13;
        int wrap = 320;
        int retry_w = 150, retry_h = 32, raio = 11;
        // Where the retry lives when the host places it apart from the label
        // (the saved-data dialog: just above its action row); shown and hidden
        // as a whole. Without it the retry sits under the label.
        QPointer<QWidget> fr_retry;
        // The host's exit: held (true) or released (false).
        std::function<void(bool)> bloquear;
        // Upload module calls (tests replace them).
        std::function<std::string()> estado;
        std::function<void()> tentar;
    };
    PainelNuvem(QWidget* pai, sessao::Tempo& tempo, Opcoes op);
    ~PainelNuvem() override;

    // Shows the upload's state as it is now.
    void pintar_estado();
    void mostrar_retry();
    void retry();

    QLabel* lbl_nuvem = nullptr;
    QPushButton* btn_retry = nullptr;
    // The subscriber handed to the upload module; dead once the panel is gone.
    dados::upload_sessao::Assinante assinante;

private:
    void _reiniciar_relogio();
    void _parar_relogio();
    void _tique();
    sessao::IdTimer _relogio_id = 0;
    int _resta = 0;
    QWidget* retry_visivel() const;
    void pintar(const char* chave, const char* cor, int s = -1);
    sessao::Tempo& tempo_;
    Opcoes op_;
    bool retry_a_parte_ = false;
};

}  // namespace veltramond::telas::encerramento
