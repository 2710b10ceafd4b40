#pragma once
// The walks under a real window manager: a test's own Xvfb with Openbox,
// its panel (tint2, where installed) and another program's window (xmessage,
// where installed), then the built program, driven with real X input. What
// is looked at is what the window manager itself sees (the root's stacking
// order, _NET_WM_STATE, WM_TRANSIENT_FOR, the window with the keyboard) and
// what the screen shows. Skipped where Openbox, Xvfb or xdotool is absent.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QProcess>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/config_store.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace vt_teste::x {

inline bool tem(const std::vector<std::string>& v, const char* s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class SobOpenbox : public Passeio {
protected:
    void SetUp() override
    {
        Passeio::SetUp();
        if (IsSkipped()) return;
        if (const auto falta = ausente({"openbox"}); !falta.empty())
            GTEST_SKIP() << falta << " is not installed: no window manager to walk under";
    }

    void TearDown() override
    {
        Passeio::TearDown();  // the program and the server; the manager and the others end with it
        encerrar(outro_);
        encerrar(painel_);
        encerrar(gerenciador_);
    }

    // The server at `tamanho`, Openbox (and the panel, and another program's
    // window unless `outro_programa` is false), then the program in `modo`,
    // in Portuguese unless `ajustes` (or VT_GERENCIADOR_IDIOMA) say
    // otherwise, with `ambiente` over its environment.
    void comecar(const char* modo, QSize tamanho = tamanho_pedido("VT_GERENCIADOR_TELA", QSize(1920, 1080)),
                 const nlohmann::ordered_json& ajustes = {}, const QProcessEnvironment& ambiente = {},
                 bool outro_programa = true)
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(x_.iniciar(tamanho));
        gerenciador_.setProcessEnvironment(x_.ambiente());
        gerenciador_.setStandardOutputFile(QProcess::nullDevice());
        gerenciador_.setStandardErrorFile(QProcess::nullDevice());
        gerenciador_.start(programa("openbox"), {});
        ASSERT_TRUE(gerenciador_.waitForStarted(10000));
        ASSERT_TRUE(esperar([&] { return !x_.propriedade(x_.raiz(), "_NET_SUPPORTING_WM_CHECK").empty(); }, 20s))
            << "openbox did not take the screen";
        if (const QString tint2 = programa("tint2"); !tint2.isEmpty()) {
            painel_.setProcessEnvironment(x_.ambiente());
            painel_.setStandardOutputFile(QProcess::nullDevice());
            painel_.setStandardErrorFile(QProcess::nullDevice());
            painel_.start(tint2, {});
            // Walked without it where it does not come up: the manager is what matters.
            if (painel_.waitForStarted(10000)) esperar([&] { return painel().has_value(); }, 20s);
        }
        // Another program's window, managed: the manager's window switching
        // would give it the keyboard.
        if (const QString xmessage = programa("xmessage"); outro_programa && !xmessage.isEmpty()) {
            outro_.setProcessEnvironment(x_.ambiente());
            outro_.setStandardOutputFile(QProcess::nullDevice());
            outro_.setStandardErrorFile(QProcess::nullDevice());
            const std::size_t antes = x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST").size();
            outro_.start(xmessage,
                         {QStringLiteral("-geometry"), QStringLiteral("+40+40"), QStringLiteral("outro programa")});
            if (outro_.waitForStarted(10000))
                esperar([&] { return x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST").size() > antes; }, 20s);
        }
        resultados_ = nova_pasta("resultados");
        nlohmann::ordered_json todos = {{"idioma", "pt"},
                                        {"pasta_csv", resultados_.string()},
                                        {"modo_janela", modo},
                                        {"aviso_resolucao_visto", true},
                                        {"analytics_consent_shown", true}};
        if (ajustes.is_object()) todos.update(ajustes);
        // Another language, to walk by hand: VT_GERENCIADOR_IDIOMA=en or es.
        if (const char* idioma = std::getenv("VT_GERENCIADOR_IDIOMA"); idioma && *idioma) todos["idioma"] = idioma;
        veltramond::base::config_store::atualizar(todos);
        QProcessEnvironment amb = ambiente_do_programa();
        for (const QString& k : ambiente.keys()) amb.insert(k, ambiente.value(k));
        ASSERT_TRUE(abrir_veltramond(amb));
    }

    // The panel's window, when one is managed.
    std::optional<std::uint32_t> painel() const
    {
        for (const std::string& id : x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST")) {
            const auto w = static_cast<std::uint32_t>(std::stoul(id));
            if (tem(x_.propriedade(w, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DOCK")) return w;
        }
        return std::nullopt;
    }

    // The program's windows on screen.
    std::vector<std::uint32_t> nossas() const { return x_.janelas_do_processo(app_.processId()); }

    // The program's main window: its largest on screen.
    std::uint32_t principal() const
    {
        std::uint32_t melhor = 0;
        long long area = -1;
        for (const std::uint32_t w : nossas()) {
            const QRect g = x_.geometria(w);
            if (1LL * g.width() * g.height() > area) {
                area = 1LL * g.width() * g.height();
                melhor = w;
            }
        }
        return melhor;
    }

    // The program's one window besides `janela`, once exactly one has come.
    std::optional<std::uint32_t> esperar_caixa(std::uint32_t janela)
    {
        using namespace std::chrono_literals;
        std::optional<std::uint32_t> caixa;
        esperar(
            [&] {
                caixa.reset();
                const auto todas = nossas();
                if (todas.size() != 2) return false;
                for (const std::uint32_t w : todas)
                    if (w != janela) caixa = w;
                return caixa.has_value();
            },
            20s);
        return caixa;
    }

    // Position in the root's stacking order (higher is nearer the top); -1 when not on screen.
    int altura(std::uint32_t janela) const
    {
        const auto pilha = x_.empilhadas();
        const auto it = std::find(pilha.begin(), pilha.end(), x_.topo_de(janela));
        return it == pilha.end() ? -1 : static_cast<int>(it - pilha.begin());
    }

    // What lies above `janela` on the screen and is not the program's: a
    // description of the first such window, empty when there is none.
    std::string acima_de(std::uint32_t janela) const
    {
        std::set<std::uint32_t> proprias;
        for (const std::uint32_t w : nossas()) proprias.insert(x_.topo_de(w));
        const auto pilha = x_.empilhadas();
        const QRect tela(QPoint(0, 0), x_.tamanho());
        const auto it = std::find(pilha.begin(), pilha.end(), x_.topo_de(janela));
        if (it == pilha.end()) return "the window is not on screen";
        for (auto acima = it + 1; acima != pilha.end(); ++acima) {
            const QRect g = x_.geometria(*acima);
            if (proprias.count(*acima) == 0 && g.intersects(tela))
                return "window " + std::to_string(*acima) + " at " + std::to_string(g.x()) + "," +
                       std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height());
        }
        return {};
    }

    // The program has handled every input sent before this: a pointer move
    // over `janela` (a window that takes input) reaches its probe. The probe's
    // line, or a failure.
    std::optional<std::string> sincronizar(std::uint32_t janela)
    {
        using namespace std::chrono_literals;
        const QRect g = x_.geometria(janela);
        const std::size_t antes = entradas().size();
        // Along the bottom edge, clear of the buttons (no hover colour).
        const int y = g.bottom() - 4;
        for (const QPoint p : {QPoint(g.left() + 6, y), QPoint(g.left() + 10, y)}) {
            if (!x_.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())})) break;
            if (auto linha = esperar_entrada(antes, "movimento", 5s)) return linha;
        }
        ADD_FAILURE() << "the program did not handle a pointer move over window " << janela << " at " << g.x() << ","
                      << g.y() << " " << g.width() << "x" << g.height();
        return std::nullopt;
    }

    QRectF regiao_de(std::uint32_t janela) const
    {
        const QRect g = x_.geometria(janela);
        const double w = x_.tamanho().width(), h = x_.tamanho().height();
        return {g.x() / w, g.y() / h, g.width() / w, g.height() / h};
    }

    QProcess gerenciador_;
    QProcess painel_;
    QProcess outro_;
};

}  // namespace vt_teste::x
