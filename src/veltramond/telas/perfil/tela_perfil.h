#pragma once
// The profile screen, first screen of every run: the class and research
// panels with their two profiles each, the technician's access, the quit
// button, the language selector, the About dialog, the colour-vision overlay
// and the one-time analytics consent.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::perfil {

struct MedidasPerfil {
    int font_marca, font_amb, font_botao, btn_height, btn_width, pad_botoes, painel_pad, sep_w, cell, gap;
    int font_tec, h_tec;
    int header_h, margem_painel, sep_margem, titulo_top, titulo_bottom, botoes_pad;
    int rodape_padx, rodape_pady, sair_font, sair_w, sair_h;
};
MedidasPerfil medidas_perfil(int sw, int sh);

// "aula" for professor, aluno and tecnico; "pesquisa" otherwise.
std::string ambiente_do_perfil(const std::string& perfil);
// "login" for staff, "identificacao" for students and participants.
std::string proxima_tela(const std::string& perfil);

struct MedidasConsent {
    int texto, titulo, botao_font, botao_h, botao_w, raio, w, h, caixa_w, caixa_h, titulo_top, titulo_bottom, linha_pad;
};
MedidasConsent medidas_consent(int sw, int sh);

struct MedidasDaltonismo {
    int font_titulo, font_label, font_desc, lado, titulo_top, titulo_bottom, sub_bottom, painel_margem, painel_bottom,
        opcao_margem, opcao_pad, coluna_margem, glifo, fechar_w, fechar_h, fechar_raio, fechar_pad;
};
MedidasDaltonismo medidas_daltonismo(int sw, int sh);

// Height of the About dialog from the body's requested height and the scaling factor.
int altura_sobre(int altura_pedida, double escala);
// The institution line of the About dialog ("" when there is none).
std::string linha_instituicao(const nlohmann::ordered_json& vinculo);

class TelaPerfil : public QFrame {
    Q_OBJECT

public:
    explicit TelaPerfil(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    ~TelaPerfil() override;

    comum::AppTelas* app;

    // The one-time analytics consent question, over this screen; returns it, shown.
    Q_INVOKABLE QWidget* mostrar_consent_analytics();

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    friend struct TelaPerfilTeste;

    void _selecionar(const std::string& perfil);
    void _abrir_sobre();
    void _abrir_seletor_daltonismo();

    // Widgets and hover state.
    QLabel* _lbl_upd = nullptr;
    // Shows the later version's notice (also when the check answers late).
    void _mostrar_aviso_update(const std::string& versao);
    QPushButton* _btn_tec = nullptr;
    QPushButton* _btn_sair = nullptr;
    QPushButton* _btn_sobre = nullptr;
    QPushButton* _btn_dalt = nullptr;
    QFrame* _seletor = nullptr;
    QFrame* _overlay = nullptr;
    std::vector<std::tuple<QPointer<QFrame>, std::string, std::string>> _paineis_hover;
    std::map<QFrame*, bool> _active_map;
    std::map<QFrame*, std::pair<int, int>> _geo_map;
    std::map<std::string, QPushButton*> _botoes;
    QWidget* _dlg_consent = nullptr;
    QWidget* _dlg_sobre = nullptr;

    void _poll_paineis();

    void _posicionar_seletor();
    MedidasPerfil _m{};

    // The screen's steps, over its sizes (`_m`) and its column.
    void _por_cabecalho(QVBoxLayout* v);
    void _por_paineis(QVBoxLayout* v);
    void _por_rodape(QVBoxLayout* v);
    void _por_canto(int sh);
    void _pedir_aviso_update();
};

}  // namespace veltramond::telas::perfil
