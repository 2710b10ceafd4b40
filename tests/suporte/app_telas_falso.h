#pragma once
// A stand-in for the main window, for the test of one screen: the session,
// the sizes and the mode are plain fields, navigation and Escape are kept for
// the test to read (an Escape key on the shown window runs what was bound, as
// on the real window), `after` runs on this widget's event queue.

#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include "telas/comum/app_telas.h"
#include "telas/comum/sobrepostos.h"

namespace vt_teste {

class AppTelasFalso : public veltramond::telas::comum::AppTelas {
public:
    using Json = nlohmann::ordered_json;

    AppTelasFalso()
    {
        _sessao = {{"perfil", nullptr},
                   {"ambiente", nullptr},
                   {"nome_ficticio", nullptr},
                   {"experimento", nullptr},
                   {"vinculo", Json::object()}};
        resize(sw_, sh_);
        // Escape as the real window takes it: a shortcut of the whole window.
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(esc, &QShortcut::activated, this, [this] { pressionar_escape(); });
    }

    Json _sessao;
    int sw_ = 1920, sh_ = 1080;
    std::string modo_ = "tela_cheia";
    std::vector<std::pair<std::string, Json>> navegacoes;
    std::function<void()> escape;
    // Each ceder_frente the screen asked for, in order (true: steps back).
    std::vector<bool> cedencias;
    int fechamentos = 0;

    void navegar(const std::string& nome, const Json& kwargs = Json::object()) override
    {
        navegacoes.emplace_back(nome, kwargs);
    }
    std::string tela_atual() const override { return navegacoes.empty() ? "splash" : navegacoes.back().first; }
    // The screen in view, for a test whose screen asks (none by default).
    QPointer<QWidget> frame;
    QWidget* frame_atual() const override { return frame.data(); }
    void bind_escape(std::function<void()> f) override { escape = std::move(f); }
    // Escape as the real window handles it: what is open over the screen first.
    veltramond::telas::comum::sobrepostos::Quem pressionar_escape()
    {
        return veltramond::telas::comum::sobrepostos::escape(this, escape);
    }
    void confirmar_fechar() override { ++fechamentos; }
    void destroy() override { ++fechamentos; }
    void fechar_splash() override {}
    void recarregar_idioma() override {}
    bool recarregar_splash() override { return false; }
    double t_splash_visivel() const override { return 0.0; }
    // Tests set the record up and read it back directly.
    Json& sessao() { return _sessao; }
    const Json& sessao() const override { return _sessao; }
    Json& registro_sessao() override { return _sessao; }
    int sw() const override { return sw_; }
    int sh() const override { return sh_; }
    std::pair<int, int> area_util() const override { return {sw_, sh_}; }
    std::string modo_atual() const override { return modo_; }
    void ativar_modo_maximizado() override { modo_ = "maximizado"; }
    void ativar_modo_tela_cheia() override { modo_ = "tela_cheia"; }
    void ceder_frente(bool ceder) override { cedencias.push_back(ceder); }
    void after(int ms, std::function<void()> f) override { QTimer::singleShot(ms, this, std::move(f)); }
    void verificar_update(std::function<void(const Json&)>) override {}
    Json info_update() override { return nullptr; }
    void freio_reconciliar() override {}
    void sincronizar_experimentos(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace vt_teste
