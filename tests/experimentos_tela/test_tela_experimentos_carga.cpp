// The Experiments screen's loading and redrawing: the store read on a worker,
// staged redraws after a delivery, replaced listings freed elsewhere, long
// lists drawn as far as they show, the experiments new since the last visit.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "base/prioridade_thread.h"
#include "janela_falsa.h"

using vt_exp_teste::TelaExp;

namespace {

// A setting of the screen's that a test changes, put back as it was when the test ends.
template <class T>
class Restaura {
public:
    explicit Restaura(T& valor) : valor_(valor), antes_(valor) {}
    Restaura(const Restaura&) = delete;
    Restaura& operator=(const Restaura&) = delete;
    ~Restaura() { valor_ = antes_; }
    const T& antes() const { return antes_; }

private:
    T& valor_;
    T antes_;
};

// Runs `antes` on the first paint event `alvo` gets, before the paint itself.
class AntesDaPrimeiraPintura : public QObject {
public:
    AntesDaPrimeiraPintura(QWidget* alvo, std::function<void()> antes) : QObject(alvo), antes_(std::move(antes))
    {
        alvo->installEventFilter(this);
    }
    bool visto() const { return visto_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !visto_) {
            visto_ = true;
            antes_();
        }
        return false;
    }

private:
    std::function<void()> antes_;
    bool visto_ = false;
};

}  // namespace

// The opening draws its list a turn after the screen's first paint is over:
// what was waiting when that paint ended (a timer that fell due meanwhile, a
// posted event, as input would be) runs first. Drawn in the same pass as the
// paint, even a short list went over a frame with it. A screen that is not
// painted (hidden) still gets its list, after a wait.
TEST_F(TelaExp, ListaDaAberturaUmTurnoDepoisDaPrimeiraPintura)
{
    const Restaura ler(te::TelaExperimentos::ler_lista_fn);
    semear("aula", "A");
    struct Momento {
        bool pintada, timer, evento;
    };
    for (const bool mostrada : {true, false}) {
        SCOPED_TRACE(mostrada ? "shown" : "hidden");
        ASSERT_FALSE(ger::listagem_guardada("aula"));  // a small store, read at once when the list is drawn
        bool pintada = false, timer_veio = false, evento_veio = false;
        std::vector<Momento> leituras;
        te::TelaExperimentos::ler_lista_fn = [&](const std::string& amb, bool lixeira) {
            leituras.push_back({pintada, timer_veio, evento_veio});
            return lixeira ? ger::listar_lixeira(amb) : ger::listar(amb);
        };
        tela_ = new te::TelaExperimentos(app);
        tela_->resize(1920, 1080);
        new AntesDaPrimeiraPintura(tela_, [&] {
            pintada = true;
            QTimer::singleShot(1, Qt::PreciseTimer, [&] { timer_veio = true; });
            QMetaObject::invokeMethod(
                qApp, [&] { evento_veio = true; }, Qt::QueuedConnection);
            // A paint slower than a turn's timer: what was due before it is overdue after it.
            QElapsedTimer t;
            t.start();
            while (t.nsecsElapsed() < 3'000'000) {
            }
        });
        if (mostrada) tela_->show();
        ASSERT_TRUE(vt_app_teste::esperar_ate([this] { return !tela_->lista_carregando(); }, std::chrono::seconds(10)));
        ASSERT_EQ(leituras.size(), 1u);
        EXPECT_EQ(tela_->lista()->specs().size(), 1u);
        if (mostrada) {
            EXPECT_TRUE(leituras[0].pintada) << "the list came before the screen was painted";
            EXPECT_TRUE(leituras[0].timer) << "a timer due during the paint waited for the list";
            EXPECT_TRUE(leituras[0].evento) << "an event posted during the paint waited for the list";
        }
        vt_app_teste::esvaziar_fila();
        ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10)));
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
        ger::_reiniciar_para_testes();  // the next case reads the store again
    }
}

// A store too large to read at once, and not held ready, is read on a
// worker: the screen is in view and answers meanwhile, with a placeholder in
// the list. What arrives or is asked for during the reading (a sync that
// brought a record, a switch to the trash) is what the list shows when the
// reading ends: the listing the worker read by then is older than the store.
TEST_F(TelaExp, AberturaLeNoTrabalhadorSemPerderOQueChegaNoMeio)
{
    enum class NoMeio { nada, sync_trouxe_um, foi_a_lixeira };
    struct Caso {
        const char* nome;
        NoMeio no_meio;
        std::set<std::string> nomes_no_fim;
    };
    const Caso casos[] = {
        {"nada no meio", NoMeio::nada, {"A", "B"}},
        {"sync no meio", NoMeio::sync_trouxe_um, {"A", "B", "C"}},
        {"lixeira no meio", NoMeio::foi_a_lixeira, {"T"}},
    };
    const auto limite_antes = te::TelaExperimentos::limite_leitura_direta;
    const auto ler_antes = te::TelaExperimentos::ler_lista_fn;
    struct Restaurar {
        std::uintmax_t limite;
        decltype(te::TelaExperimentos::ler_lista_fn) ler;
        ~Restaurar()
        {
            te::TelaExperimentos::limite_leitura_direta = limite;
            te::TelaExperimentos::ler_lista_fn = ler;
        }
    } restaurar{limite_antes, ler_antes};
    te::TelaExperimentos::limite_leitura_direta = 0;

    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const auto& e : ger::listar("aula")) ger::excluir("aula", e["id"]);
        for (const auto& e : ger::listar_lixeira("aula")) ger::excluir_permanente("aula", e["id"]);
        semear("aula", "A");
        semear("aula", "B");
        ger::excluir("aula", semear("aula", "T")["id"].get<std::string>());
        // Written, so not yet converted for listing: nothing is held ready.
        ASSERT_FALSE(ger::listagem_guardada("aula"));

        // The worker's first reading stops half-way (after reading) until released.
        std::atomic<bool> leu{false};
        auto liberar = std::make_shared<vt_teste::Sinal>();
        std::atomic<int> leituras{0};
        te::TelaExperimentos::ler_lista_fn = [&leu, liberar, &leituras](const std::string& amb, bool lixeira) {
            ger::Lista l = lixeira ? ger::listar_lixeira(amb) : ger::listar(amb);
            if (leituras++ == 0) {
                leu = true;
                liberar->esperar();
            }
            return l;
        };
        // Whatever ends this case, the worker is let go and has finished.
        struct Soltar {
            std::shared_ptr<vt_teste::Sinal> s;
            ~Soltar()
            {
                s->soltar();
                veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10));
            }
        } soltar{liberar};

        tela_ = new te::TelaExperimentos(app);
        tela_->resize(1920, 1080);
        tela_->show();
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return leu.load(); }, std::chrono::seconds(10)));
        vt_app_teste::esperar_ate([this] { return item_texto(t("comum.carregando")) != nullptr; },
                                  std::chrono::seconds(5));
        EXPECT_TRUE(tela_->lista_carregando());
        EXPECT_NE(item_texto(t("comum.carregando")), nullptr) << "the list says it is coming";
        EXPECT_TRUE(tela_->lista()->specs().empty());
        // It answers: the options menu opens and closes.
        premir("btn_opcoes");
        EXPECT_TRUE(ver(tela_).overlay_opcoes());
        ver(tela_).fechar_opcoes();

        if (c.no_meio == NoMeio::sync_trouxe_um) {
            semear("aula", "C");
            ver(tela_).on_sync_concluido(1, 0);  // what the sync's completion runs on this thread
        } else if (c.no_meio == NoMeio::foi_a_lixeira) {
            premir("btn_lixeira");
        }
        liberar->soltar();
        ASSERT_TRUE(vt_app_teste::esperar_ate([this] { return !tela_->lista_carregando(); }, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();

        std::set<std::string> nomes;
        for (const auto& s : tela_->lista()->specs()) nomes.insert(s.titulo);
        EXPECT_EQ(nomes, c.nomes_no_fim);
        EXPECT_EQ(item_texto(t("comum.carregando")), nullptr);
        EXPECT_EQ(ver(tela_).modo_lixeira(), c.no_meio == NoMeio::foi_a_lixeira);
        if (c.no_meio == NoMeio::sync_trouxe_um) {
            EXPECT_TRUE(tela_->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisibleTo(tela_));
        }
        if (c.no_meio != NoMeio::foi_a_lixeira) {
            EXPECT_EQ(ver(tela_).ids_render().size(), c.nomes_no_fim.size());
        }
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
    }
}

// A redraw asked for by a delivery (a sync's completion) keeps the cards in
// view while it reads the store and makes the new ones. A second delivery
// meanwhile (while the worker reads, or between the turns that make the
// cards) is on the list when it settles; a direct redraw meanwhile is not
// undone by the staged one's older listing arriving late.
TEST_F(TelaExp, RedesenhoEmTurnosNaoPerdeASegundaEntrega)
{
    enum class Meio { entrega_na_leitura, entrega_entre_turnos, direto_na_leitura };
    struct Caso {
        const char* nome;
        Meio meio;
    };
    const Caso casos[] = {
        {"second delivery while the worker reads", Meio::entrega_na_leitura},
        {"second delivery between the turns", Meio::entrega_entre_turnos},
        {"direct redraw while the worker reads", Meio::direto_na_leitura},
    };
    struct Restaurar {
        std::uintmax_t limite = te::TelaExperimentos::limite_leitura_direta;
        decltype(te::TelaExperimentos::ler_lista_fn) ler = te::TelaExperimentos::ler_lista_fn;
        std::int64_t fatia = te::TelaExperimentos::fatia_montagem_ns;
        ~Restaurar()
        {
            te::TelaExperimentos::limite_leitura_direta = limite;
            te::TelaExperimentos::ler_lista_fn = ler;
            te::TelaExperimentos::fatia_montagem_ns = fatia;
        }
    } restaurar;
    te::TelaExperimentos::limite_leitura_direta = 0;
    namespace comum = veltramond::telas::comum;
    auto nomes = [this] {
        std::set<std::string> r;
        for (const auto& s : tela_->lista()->specs()) r.insert(s.titulo);
        return r;
    };
    auto assentou = [this] { return !tela_->redesenho_em_curso() && comum::trabalhos_em_curso() == 0; };

    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        te::TelaExperimentos::fatia_montagem_ns = restaurar.fatia;
        te::TelaExperimentos::ler_lista_fn = restaurar.ler;
        for (const auto& e : ger::listar("aula")) ger::excluir("aula", e["id"]);
        for (const auto& e : ger::listar_lixeira("aula")) ger::excluir_permanente("aula", e["id"]);
        const std::string id_a = semear("aula", "A")["id"];
        semear("aula", "B");
        abrir();
        ASSERT_TRUE(vt_app_teste::esperar_ate(assentou, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();
        ASSERT_EQ(nomes(), (std::set<std::string>{"A", "B"}));

        // The worker's first reading stops after reading until released.
        std::atomic<bool> leu{false};
        auto liberar = std::make_shared<vt_teste::Sinal>();
        struct Soltar {
            std::shared_ptr<vt_teste::Sinal> s;
            ~Soltar()
            {
                s->soltar();
                comum::aguardar_trabalhos(std::chrono::seconds(10));
            }
        } soltar{liberar};
        auto leituras = std::make_shared<std::atomic<int>>(0);
        te::TelaExperimentos::ler_lista_fn = [&leu, liberar, leituras](const std::string& amb, bool lixeira) {
            ger::Lista l = lixeira ? ger::listar_lixeira(amb) : ger::listar(amb);
            if ((*leituras)++ == 0) {
                leu = true;
                liberar->esperar();
            }
            return l;
        };

        semear("aula", "C");
        if (c.meio == Meio::entrega_entre_turnos) {
            // Held ready, so no worker: one card per turn.
            ger::listar("aula");
            ASSERT_TRUE(ger::listagem_guardada("aula"));
            te::TelaExperimentos::fatia_montagem_ns = 0;
            liberar->soltar();
        }
        ver(tela_).on_sync_concluido(1, 0);
        if (c.meio != Meio::entrega_entre_turnos) {
            ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return leu.load(); }, std::chrono::seconds(10)));
        }
        ASSERT_TRUE(tela_->redesenho_em_curso());
        EXPECT_EQ(nomes(), (std::set<std::string>{"A", "B"})) << "the cards shown stay meanwhile";
        EXPECT_EQ(item_texto(t("comum.carregando")), nullptr);

        semear("aula", "D");
        if (c.meio == Meio::direto_na_leitura) {
            ver(tela_).toggle_resumo(id_a);
            EXPECT_FALSE(tela_->redesenho_em_curso());
            EXPECT_EQ(nomes(), (std::set<std::string>{"A", "B", "C", "D"}));
        } else {
            ver(tela_).on_sync_concluido(1, 0);
        }
        liberar->soltar();
        ASSERT_TRUE(vt_app_teste::esperar_ate(assentou, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(nomes(), (std::set<std::string>{"A", "B", "C", "D"}));
        EXPECT_EQ(ver(tela_).ids_render().size(), 4u);
        EXPECT_TRUE(tela_->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisibleTo(tela_));
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
    }
}

// The listing a redraw replaces is freed, and not by the interface thread
// (a thousand records took some 50 ms of it), whichever way the list is
// redrawn or the screen left; none is kept past its cards.
TEST_F(TelaExp, ListagemSubstituidaLiberadaForaDaLinhaDaTela)
{
    enum class Como { sync_em_turnos, direto, lixeira, fechar };
    const std::pair<const char*, Como> casos[] = {
        {"staged redraw after a sync", Como::sync_em_turnos},
        {"direct redraw", Como::direto},
        {"to the trash", Como::lixeira},
        {"screen left", Como::fechar},
    };
    struct Restaurar {
        decltype(te::TelaExperimentos::ler_lista_fn) ler = te::TelaExperimentos::ler_lista_fn;
        ~Restaurar() { te::TelaExperimentos::ler_lista_fn = ler; }
    } restaurar;
    namespace comum = veltramond::telas::comum;
    // Every listing the screen reads is a copy whose freeing is noted, with the thread that did it.
    struct Notas {
        std::mutex m;
        int lidas = 0;
        std::vector<std::thread::id> liberadas;
    };
    auto notas = std::make_shared<Notas>();
    te::TelaExperimentos::ler_lista_fn = [notas](const std::string& amb, bool lixeira) {
        const ger::Lista l = lixeira ? ger::listar_lixeira(amb) : ger::listar(amb);
        std::lock_guard trava(notas->m);
        ++notas->lidas;
        return ger::Lista(std::shared_ptr<const J>(new J(l.registros()), [notas](const J* j) {
            delete j;
            std::lock_guard trava(notas->m);
            notas->liberadas.push_back(std::this_thread::get_id());
        }));
    };
    auto liberadas = [notas] {
        std::lock_guard trava(notas->m);
        return notas->liberadas.size();
    };
    for (const auto& [nome, como] : casos) {
        SCOPED_TRACE(nome);
        semear("aula", "A");
        ger::excluir("aula", semear("aula", "T")["id"].get<std::string>());
        abrir();
        ASSERT_TRUE(
            vt_app_teste::esperar_ate([this] { return ver(tela_).render_feito() && comum::trabalhos_em_curso() == 0; },
                                      std::chrono::seconds(10)));
        const std::size_t antes = liberadas();
        semear("aula", "B");  // written: the store holds no listing ready
        if (como == Como::sync_em_turnos)
            ver(tela_).on_sync_concluido(1, 0);
        else if (como == Como::direto)
            ver(tela_).toggle_resumo(tela_->lista()->specs().front().exp_id);
        else if (como == Como::lixeira)
            premir("btn_lixeira");
        else
            delete tela_.data();
        ASSERT_TRUE(vt_app_teste::esperar_ate(
            [&] {
                return (!tela_ || !tela_->redesenho_em_curso()) && comum::trabalhos_em_curso() == 0 &&
                       liberadas() > antes;
            },
            std::chrono::seconds(10)))
            << "the replaced listing is freed";
        {
            std::lock_guard trava(notas->m);
            for (std::size_t i = antes; i < notas->liberadas.size(); ++i)
                EXPECT_NE(notas->liberadas[i], std::this_thread::get_id()) << "freed by the interface thread";
        }
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
        ASSERT_TRUE(comum::aguardar_trabalhos(std::chrono::seconds(10)));
        for (const auto& e : ger::listar("aula")) ger::excluir("aula", e["id"]);
        for (const auto& e : ger::listar_lixeira("aula")) ger::excluir_permanente("aula", e["id"]);
    }
    std::lock_guard trava(notas->m);
    EXPECT_GT(notas->lidas, 0);
}

// A long list opens with only the cards near the viewport drawn; scrolling
// to the end with the wheel draws the last card (and takes the far ones off
// again), whose number is right and whose buttons act on its experiment. A
// change made in place to a card not drawn shows when it is drawn.
TEST_F(TelaExp, ListaLongaDesenhaSoOQueSeVe)
{
    constexpr int N = 300;
    J lista = J::array();
    // Written in reverse: the numbering comes from the order by name.
    for (int n = N; n >= 1; --n) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "Exp %03d", n);
        lista.push_back({{"id", "id-" + std::to_string(n)},
                         {"nome", nome},
                         {"criado_em", "16/12/2026 10:24"},
                         {"fases", J::array()}});
    }
    ger::_salvar(ger::_caminho("aula"), lista);
    auto* tela = abrir();
    auto* l = tela->lista();
    ASSERT_EQ(l->specs().size(), static_cast<size_t>(N));
    ASSERT_EQ(l->faixas().size(), static_cast<size_t>(N));
    const int limite = 40;  // three viewports of cards at the least, with room
    EXPECT_GT(l->cards_desenhados(), 0);
    EXPECT_LE(l->cards_desenhados(), limite);
    EXPECT_LT(l->_cv()->items().size(), limite * 20);
    EXPECT_GE(l->_cv()->sceneRect().height(), l->faixas().back().base) << "the scroll extent holds every card";
    EXPECT_EQ(item_texto(std::to_string(N) + "."), nullptr);

    const std::string primeiro = l->specs().front().exp_id;
    EXPECT_EQ(primeiro, "id-1");
    ASSERT_NE(l->botoes().count({primeiro, "disp"}), 0u);

    auto* barra = l->_vista()->verticalScrollBar();
    int mais_desenhados = 0;
    for (int i = 0; i < 10000 && barra->value() < barra->maximum(); ++i) {
        ASSERT_TRUE(l->_rolar(-120));
        mais_desenhados = std::max(mais_desenhados, l->cards_desenhados());
    }
    EXPECT_LE(mais_desenhados, limite) << "cards far above are taken off";
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(barra->value(), barra->maximum());
    EXPECT_EQ(l->faixas().front().card, nullptr);
    EXPECT_EQ(l->botoes().count({primeiro, "disp"}), 0u);
    ASSERT_NE(l->faixas().back().card, nullptr);
    EXPECT_EQ(l->specs().back().numero, N);
    QGraphicsItem* numero = item_texto(std::to_string(N) + ".");
    ASSERT_NE(numero, nullptr);
    EXPECT_GE(numero->sceneBoundingRect().top(), l->faixas().back().topo);
    ASSERT_NE(item_texto("Exp " + std::to_string(N)), nullptr);
    ASSERT_NE(item_texto(std::to_string(N - 1) + "."), nullptr);

    // Changed while not drawn: it shows once it is drawn again.
    EXPECT_TRUE(l->atualizar_botao(primeiro, "disp", std::string("mudado"), std::string("#2E7D32")));
    barra->setValue(barra->minimum());
    vt_app_teste::esvaziar_fila();
    ASSERT_NE(l->botoes().count({primeiro, "disp"}), 0u);
    EXPECT_EQ(l->botoes().at({primeiro, "disp"})->txt->text(), QStringLiteral("mudado"));
    EXPECT_EQ(l->botoes().at({primeiro, "disp"})->rect->brush().color(), QColor(QStringLiteral("#2E7D32")));

    // The last card's Delete deletes the last experiment.
    barra->setValue(barra->maximum());
    vt_app_teste::esvaziar_fila();
    const QRectF banda(0, l->faixas().back().topo, l->_cv()->sceneRect().width(),
                       l->faixas().back().base - l->faixas().back().topo);
    QGraphicsItem* excluir = nullptr;
    for (QGraphicsItem* it : l->_cv()->items(banda))
        if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(it);
            s && s->text() == QString::fromStdString(t("experimentos.excluir")))
            excluir = s;
    clicar(excluir);
    const auto restantes = ger::listar("aula");
    EXPECT_EQ(restantes.size(), static_cast<size_t>(N - 1));
    for (const auto& e : restantes) EXPECT_NE(e["id"], "id-" + std::to_string(N));
    ASSERT_EQ(ger::listar_lixeira("aula").size(), 1u);
    EXPECT_EQ(ger::listar_lixeira("aula")[0]["id"], "id-" + std::to_string(N));
    EXPECT_EQ(l->specs().size(), static_cast<size_t>(N - 1));
}

TEST_F(TelaExp, ExperimentosNovosDesdeAUltimaVisita)
{
    const fs::path arq = veltramond::base::PASTA_LOCAL() / "exp_conhecidos_aula.json";
    std::error_code ec;
    fs::remove(arq, ec);
    // Created here in this run: never news, even on a first visit.
    semear("aula", "criado_aqui");
    // One that arrived from elsewhere (a copy is not made by `criar`).
    ASSERT_FALSE(ger::listar("aula").empty());
    const J copia = ger::duplicar(ger::listar("aula")[0], "aula");
    auto* tela = abrir();
    EXPECT_EQ(ver(tela).n_novos_construcao(), 1);
    ASSERT_TRUE(vt_app_teste::esperar_ate(
        [&] { return tela->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lbl_sync"))->text(),
              QString::fromStdString(t("experimentos.sync_banner_recebido",
                                       {{"lista", t("experimentos.sync_novo_singular", {{"n", "1"}})}})));
    EXPECT_EQ(te::TelaExperimentosTeste::carregar_ids_conhecidos("aula"), ver(tela).ids_render());
    delete tela_.data();

    // Next visit: nothing new; a malformed file counts as no file.
    EXPECT_EQ(ver(abrir()).n_novos_construcao(), 0);
    delete tela_.data();
    {
        std::ofstream(arq) << "{nao json";
    }
    EXPECT_TRUE(te::TelaExperimentosTeste::carregar_ids_conhecidos("aula").empty());
    EXPECT_EQ(ver(abrir()).n_novos_construcao(), 1);
    EXPECT_EQ(vt_app_teste::ler_arquivo(arq).substr(0, 1), "[");
    (void)copia;
}

// The sync's banner notes the ids it announced so that the next visit does
// not announce them again: the set and the file are made on a worker, from
// the listing held ready or, after a write, from the store read there; the
// banner itself shows at once. The worker runs at the lowest share, held
// until the loop has turned: it took the core from the banner's paint.
TEST_F(TelaExp, BannerDoSyncGuardaOsIdsNumTrabalhador)
{
    struct Caso {
        const char* nome;
        bool listagem_pronta;
    };
    const Caso casos[] = {{"listing held ready", true}, {"store just written", false}};
    const auto salvar_antes = te::TelaExperimentos::salvar_ids_conhecidos_fn;
    struct Restaurar {
        decltype(te::TelaExperimentos::salvar_ids_conhecidos_fn) salvar;
        ~Restaurar() { te::TelaExperimentos::salvar_ids_conhecidos_fn = salvar; }
    } restaurar{salvar_antes};
    std::mutex mx;
    std::vector<std::thread::id> threads;
    std::vector<int> nices;
    te::TelaExperimentos::salvar_ids_conhecidos_fn = [&](const std::string& amb, const std::set<std::string>& ids) {
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        {
            std::lock_guard<std::mutex> g(mx);
            threads.push_back(std::this_thread::get_id());
            nices.push_back(nice);
        }
        restaurar.salvar(amb, ids);
    };
    std::set<std::string> esperados;
    for (const char* nome : {"A", "B"}) esperados.insert(semear("aula", nome)["id"].get<std::string>());
    auto* tela = abrir();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        esperados.insert(semear("aula", std::string("novo ") + c.nome)["id"].get<std::string>());
        if (c.listagem_pronta) ger::listar("aula");
        ASSERT_EQ(ger::listagem_guardada("aula").has_value(), c.listagem_pronta);
        {
            std::lock_guard<std::mutex> g(mx);
            threads.clear();
            nices.clear();
        }
        tela->findChild<QFrame*>(QStringLiteral("banner_sync"))->hide();
        ver(tela).exibir_banner_sync(1, 0);
        EXPECT_TRUE(tela->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisibleTo(tela));
        ASSERT_TRUE(vt_app_teste::esperar_ate(
            [&] {
                std::lock_guard<std::mutex> g(mx);
                return !threads.empty();
            },
            std::chrono::seconds(10)));
        ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10)));
        {
            std::lock_guard<std::mutex> g(mx);
            ASSERT_EQ(threads.size(), 1u);
            EXPECT_NE(threads.front(), std::this_thread::get_id()) << "saved off the interface thread";
            EXPECT_EQ(nices.front(), veltramond::base::NICE_SEM_PRESSA) << "the worker yields to the interface thread";
        }
        EXPECT_EQ(te::TelaExperimentosTeste::carregar_ids_conhecidos("aula"), esperados);
    }
}

// A list made across many turns (the sort keys, the sort, then the cards and
// their measures a slice at a time) ends as the same list made in one go: every
// card, in the order by name, numbered, with the same bands and button widths,
// the same ids kept; and a card's button acts on that card's experiment.
TEST_F(TelaExp, ListaEmTurnosIgualAFeitaDeUmaVez)
{
    struct Caso {
        const char* nome;
        std::int64_t fatia_ns;
        bool redesenho;  // a delivery's redraw, some summaries open; else the opening
    };
    const Caso casos[] = {
        {"opening, one step a turn", 0, false},
        {"opening, short slices", 300'000, false},
        {"redraw, one step a turn, summaries open", 0, true},
    };
    const Restaura fatia(te::TelaExperimentos::fatia_montagem_ns);
    const Restaura turno_proprio(te::TelaExperimentos::cards_de_turno_proprio);
    // These few cards handed over as thousands are, in a turn of their own.
    te::TelaExperimentos::cards_de_turno_proprio = 0;
    namespace comum = veltramond::telas::comum;
    // Written out of order, some named for display, some locked (other
    // buttons), two with the same name (kept in the file's order), phases to open.
    J lista = J::array();
    constexpr int N = 40;
    for (int i = 0; i < N; ++i) {
        const int n = (i * 17) % N;
        char nome[16];
        std::snprintf(nome, sizeof nome, n % 3 ? "exp %02d" : "Exp %02d", n);
        J e = {{"id", "id-" + std::to_string(i)},
               {"nome", n == 7 ? std::string("Exp 08") : std::string(nome)},
               {"criado_em", "16/12/2026 10:24"}};
        if (n % 5 == 0) e["nome_exibido"] = "Z " + std::to_string(n);
        if (n % 4 == 1) e["travado"] = true;
        e["fases"] = J::array();
        for (int f = 0; f < n % 4; ++f) e["fases"].push_back({{"esquema", "CRF"}, {"parametros", J::object()}});
        lista.push_back(e);
    }
    ger::_salvar(ger::_caminho("aula"), lista);

    struct Vista {
        std::vector<std::string> ids;
        std::vector<int> numeros;
        std::vector<std::pair<int, int>> faixas;
        std::vector<double> larguras;  // the drawn buttons of the first cards
        std::set<std::string> ids_render;
    };
    auto retrato = [this] {
        Vista v;
        auto* l = tela_->lista();
        for (const auto& s : l->specs()) {
            v.ids.push_back(s.exp_id);
            v.numeros.push_back(s.numero);
        }
        for (const auto& f : l->faixas()) v.faixas.emplace_back(f.topo, f.base);
        for (const auto& [chave, reg] : l->botoes()) v.larguras.push_back(reg->rect->boundingRect().width());
        v.ids_render = ver(tela_).ids_render();
        return v;
    };
    std::vector<std::string> esperados;
    for (const auto& e : ex::ordenar_para_lista(std::vector<J>(lista.begin(), lista.end())))
        esperados.push_back(e["id"]);

    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ger::listar("aula");  // held ready: drawn in turns on this thread, no worker
        if (!c.redesenho) te::TelaExperimentos::fatia_montagem_ns = c.fatia_ns;
        tela_ = new te::TelaExperimentos(app);
        tela_->resize(1920, 1080);
        tela_->show();
        if (c.redesenho) {
            ASSERT_TRUE(
                vt_app_teste::esperar_ate([this] { return !tela_->lista_carregando(); }, std::chrono::seconds(10)));
            for (int i = 0; i < N; i += 3) ver(tela_).resumo_expandido()["id-" + std::to_string(i)] = true;
            te::TelaExperimentos::fatia_montagem_ns = c.fatia_ns;
            ver(tela_).redesenhar_em_turnos();
        }
        // Made a step at a time: half-way the list is not done yet.
        vt_app_teste::esvaziar_fila();
        if (c.fatia_ns == 0) {
            EXPECT_TRUE(tela_->lista_carregando() || tela_->redesenho_em_curso());
        }
        ASSERT_TRUE(vt_app_teste::esperar_ate(
            [this] {
                return !tela_->lista_carregando() && !tela_->redesenho_em_curso() && tela_->abertura_concluida() &&
                       comum::trabalhos_em_curso() == 0;
            },
            std::chrono::seconds(20)));
        vt_app_teste::esvaziar_fila();
        const Vista em_turnos = retrato();
        EXPECT_EQ(em_turnos.ids, esperados);
        std::vector<int> de_um_a_n(N);
        std::iota(de_um_a_n.begin(), de_um_a_n.end(), 1);
        EXPECT_EQ(em_turnos.numeros, de_um_a_n);
        EXPECT_EQ(em_turnos.ids_render, std::set<std::string>(esperados.begin(), esperados.end()));
        if (!c.redesenho) {
            EXPECT_EQ(te::TelaExperimentosTeste::carregar_ids_conhecidos("aula"), em_turnos.ids_render);
        }

        // The same cards handed to the list in one go, measured there.
        {
            std::vector<ex::SpecCard> copia = tela_->lista()->specs();
            tela_->lista()->repopular(std::move(copia));
            vt_app_teste::esvaziar_fila();
            const Vista de_uma_vez = retrato();
            EXPECT_EQ(em_turnos.faixas, de_uma_vez.faixas);
            EXPECT_EQ(em_turnos.larguras, de_uma_vez.larguras);
            std::set<int> alturas;
            for (const auto& [topo, base] : de_uma_vez.faixas) alturas.insert(base - topo);
            if (c.redesenho) {
                EXPECT_GT(alturas.size(), 1u) << "cards of more than one height";
            }
        }
        // And the screen's own drawing in one go.
        ver(tela_).renderizar_lista();
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(retrato().ids, em_turnos.ids);

        // A card past the first, not locked (locked ones show no Delete),
        // listed far from where it is written: its Delete deletes it.
        if (!c.redesenho) {
            te::TelaExperimentos::fatia_montagem_ns = c.fatia_ns;
            ver(tela_).redesenhar_em_turnos();
            ASSERT_TRUE(
                vt_app_teste::esperar_ate([this] { return !tela_->redesenho_em_curso(); }, std::chrono::seconds(20)));
            vt_app_teste::esvaziar_fila();
            std::size_t k = 2;
            while (k < esperados.size() && lista[std::stoi(esperados[k].substr(3))].contains("travado")) ++k;
            ASSERT_LT(k, 8u);
            ASSERT_NE(esperados[k], "id-" + std::to_string(k));
            const std::string alvo = esperados[k];
            const auto& f = tela_->lista()->faixas()[k];
            QGraphicsItem* excluir = nullptr;
            for (QGraphicsItem* it : tela_->lista()->_cv()->items(QRectF(0, f.topo, 4000, f.base - f.topo)))
                if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(it);
                    s && s->text() == QString::fromStdString(t("experimentos.excluir")))
                    excluir = s;
            clicar(excluir);
            ASSERT_EQ(ger::listar_lixeira("aula").size(), 1u);
            EXPECT_EQ(ger::listar_lixeira("aula")[0]["id"], alvo);
            ger::restaurar("aula", alvo);
        }
        te::TelaExperimentos::fatia_montagem_ns = fatia.antes();
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
        ASSERT_TRUE(comum::aguardar_trabalhos(std::chrono::seconds(10)));
    }
}

// The screen's log lines reach the log in the order they were asked for, and
// none is written by the interface thread: each write waits for the disk.
TEST_F(TelaExp, LinhasDoLogEmOrdemForaDaLinhaDaTela)
{
    struct Linha {
        std::string nivel, msg;
        std::thread::id thread;
    };
    struct Notas {
        std::mutex m;
        std::vector<Linha> linhas;
    };
    auto notas = std::make_shared<Notas>();
    struct Restaurar {
        decltype(te::TelaExperimentos::escrever_log_fn) antes = te::TelaExperimentos::escrever_log_fn;
        ~Restaurar() { te::TelaExperimentos::escrever_log_fn = antes; }
    } restaurar;
    te::TelaExperimentos::escrever_log_fn = [notas](const std::string& nivel, const std::string& msg) {
        std::lock_guard trava(notas->m);
        notas->linhas.push_back({nivel, msg, std::this_thread::get_id()});
    };
    semear("aula", "A");
    abrir();
    ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10)));
    premir("btn_lixeira");
    ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10)));

    std::lock_guard trava(notas->m);
    std::vector<std::string> msgs;
    for (const auto& l : notas->linhas) {
        EXPECT_NE(l.thread, std::this_thread::get_id()) << l.msg;
        msgs.push_back(l.msg);
    }
    const std::vector<std::string> em_ordem = {"__init__: antes de _iniciar_sync_e_badges",
                                               "__init__: depois de _iniciar_sync_e_badges",
                                               "__init__: FIM (thread principal liberada ao mainloop)",
                                               "_renderizar_lista ambiente=aula", "_renderizar_lista ambiente=aula"};
    // The opening's and the trash's lines, in order (others may come between).
    std::size_t k = 0;
    for (const auto& m : msgs)
        if (k < em_ordem.size() && m == em_ordem[k]) ++k;
    EXPECT_EQ(k, em_ordem.size()) << ::testing::PrintToString(msgs);
}

// A long list's drawing makes no card in the turn that asks for it (that
// turn often follows the screen's first paint, and the two together went
// over a frame); a short one is still drawn in that turn, as a delivery that
// just announced what it brought expects.
TEST_F(TelaExp, ListaLongaComecaAsFatiasNoTurnoSeguinte)
{
    struct Caso {
        const char* nome;
        int n;
        bool no_mesmo_turno;
    };
    const Caso casos[] = {
        {"short list, drawn in the asking turn", 4, true},
        {"long list, its slices a turn later", 12, false},
    };
    const Restaura fatia(te::TelaExperimentos::fatia_montagem_ns);
    const Restaura turno_proprio(te::TelaExperimentos::cards_de_turno_proprio);
    // Eight cards count as long here; one slice would make every card.
    te::TelaExperimentos::cards_de_turno_proprio = 8;
    te::TelaExperimentos::fatia_montagem_ns = 60'000'000'000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        J lista = J::array();
        for (int i = 0; i < c.n; ++i)
            lista.push_back(
                {{"id", "id-" + std::to_string(i)}, {"nome", "Exp " + std::to_string(i)}, {"fases", J::array()}});
        ger::_salvar(ger::_caminho("aula"), lista);
        ger::listar("aula");
        abrir();
        ASSERT_EQ(tela_->lista()->specs().size(), static_cast<std::size_t>(c.n));
        lista.push_back({{"id", "id-novo"}, {"nome", "Exp novo"}, {"fases", J::array()}});
        ger::_salvar(ger::_caminho("aula"), lista);
        ger::listar("aula");  // held ready: no worker, the cards made on this thread
        ver(tela_).redesenhar_em_turnos();
        EXPECT_EQ(tela_->redesenho_em_curso(), !c.no_mesmo_turno);
        EXPECT_EQ(tela_->lista()->specs().size(), static_cast<std::size_t>(c.no_mesmo_turno ? c.n + 1 : c.n));
        ASSERT_TRUE(
            vt_app_teste::esperar_ate([this] { return !tela_->redesenho_em_curso(); }, std::chrono::seconds(10)));
        EXPECT_EQ(tela_->lista()->specs().size(), static_cast<std::size_t>(c.n + 1));
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
        ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(10)));
    }
}

// The store is read on a worker below the interface thread's share, at the
// opening and for a delivery's redraw: at the same share, on one busy core,
// the read halved the thread's turns while the screen painted.
TEST_F(TelaExp, LeituraNoTrabalhadorCedeOProcessador)
{
    const int nice_da_tela = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    if (nice_da_tela >= veltramond::base::NICE_TRABALHADOR) GTEST_SKIP() << "the tests already run at a worker's share";
    struct Restaurar {
        std::uintmax_t limite = te::TelaExperimentos::limite_leitura_direta;
        decltype(te::TelaExperimentos::ler_lista_fn) ler = te::TelaExperimentos::ler_lista_fn;
        ~Restaurar()
        {
            te::TelaExperimentos::limite_leitura_direta = limite;
            te::TelaExperimentos::ler_lista_fn = ler;
        }
    } restaurar;
    te::TelaExperimentos::limite_leitura_direta = 0;
    std::mutex m;
    std::vector<int> nices;
    te::TelaExperimentos::ler_lista_fn = [&](const std::string& amb, bool lixeira) {
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        {
            std::lock_guard g(m);
            nices.push_back(nice);
        }
        return lixeira ? ger::listar_lixeira(amb) : ger::listar(amb);
    };
    semear("aula", "A");
    ASSERT_FALSE(ger::listagem_guardada("aula"));
    abrir();
    ASSERT_EQ(tela_->lista()->specs().size(), 1u);
    semear("aula", "B");  // written: the redraw reads it again on a worker
    ASSERT_FALSE(ger::listagem_guardada("aula"));
    ver(tela_).redesenhar_em_turnos();
    ASSERT_TRUE(vt_app_teste::esperar_ate([this] { return !tela_->redesenho_em_curso(); }, std::chrono::seconds(10)));
    EXPECT_EQ(tela_->lista()->specs().size(), 2u);
    std::lock_guard g(m);
    ASSERT_EQ(nices.size(), 2u) << "the opening's read and the redraw's";
    for (const int nice : nices) EXPECT_GE(nice, veltramond::base::NICE_TRABALHADOR);
}

// A new drawing makes the cards in view at once and those a viewport either
// side only once the canvas has been painted, a turn after the paint (not
// within it, nor in the same pass of the loop: the two together went over a
// frame). A list that is not painted gets them after a wait.
TEST_F(TelaExp, CardsForaDaVistaDepoisDaPintura)
{
    struct Restaurar {
        int espera = te::_ListaExperimentos::espera_pela_pintura_ms;
        ~Restaurar() { te::_ListaExperimentos::espera_pela_pintura_ms = espera; }
    } restaurar;
    J lista = J::array();
    for (int i = 0; i < 60; ++i)
        lista.push_back(
            {{"id", "id-" + std::to_string(i)}, {"nome", "Exp " + std::to_string(100 + i)}, {"fases", J::array()}});
    ger::_salvar(ger::_caminho("aula"), lista);
    auto* l = abrir()->lista();
    ASSERT_EQ(l->specs().size(), 60u);
    auto* vista = l->_vista()->viewport();
    // A marker timer due later than a millisecond: the timers due before it have run when it comes.
    auto depois_de_um_tempo = [] {
        auto chegou = std::make_shared<bool>(false);
        QTimer::singleShot(5, Qt::PreciseTimer, [chegou] { *chegou = true; });
        return vt_app_teste::esperar_ate([chegou] { return *chegou; }, std::chrono::seconds(5));
    };
    struct Caso {
        const char* nome;
        bool pintada;
    };
    for (const Caso& c : {Caso{"painted", true}, Caso{"not painted", false}}) {
        SCOPED_TRACE(c.nome);
        te::_ListaExperimentos::espera_pela_pintura_ms = c.pintada ? 600'000 : 0;
        vista->setUpdatesEnabled(false);
        l->repopular(std::vector<ex::SpecCard>(l->specs()));
        const int a_vista = l->cards_desenhados();
        ASSERT_GT(a_vista, 0);
        ASSERT_TRUE(depois_de_um_tempo());
        if (c.pintada) {
            EXPECT_EQ(l->cards_desenhados(), a_vista) << "drawn before any paint";
            vista->setUpdatesEnabled(true);
            vista->repaint();
            EXPECT_EQ(l->cards_desenhados(), a_vista) << "drawn within the paint";
        }
        EXPECT_TRUE(
            vt_app_teste::esperar_ate([&] { return l->cards_desenhados() > a_vista; }, std::chrono::seconds(5)));
        vista->setUpdatesEnabled(true);
        vt_app_teste::esvaziar_fila();
    }
}

// The list's texts keep their layout between paints; each paints exactly as
// a plain text item with the same text, font and colour, also once its text
// or font changed after a paint (a button's new label, a card scrolled back).
TEST_F(TelaExp, TextosDaListaPintadosComoOsSimples)
{
    auto* l = abrir()->lista();
    auto pintar = [](QGraphicsSimpleTextItem* item) {
        const QRectF b = item->boundingRect();
        QImage img(static_cast<int>(std::ceil(b.width())) + 4, static_cast<int>(std::ceil(b.height())) + 4,
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x26, 0x26, 0x26));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(2, 2);
        QStyleOptionGraphicsItem opcao;
        item->paint(&p, &opcao, nullptr);
        return img;
    };
    QFont negrito = l->_fonte(20, true);
    struct Caso {
        const char* nome;
        QString texto;
        QString depois;  // set after the first paint; empty: unchanged
        bool muda_fonte;
    };
    const Caso casos[] = {
        {"one line", QStringLiteral("Publicar no lab"), {}, false},
        {"two lines", QStringLiteral("Enviar ao\nMini"), {}, false},
        {"accents and a symbol",
         QStringLiteral("\u25BC Resumo \u00B7 refor\u00E7os vari\u00E1veis \U0001F504"),
         {},
         false},
        {"text changed after a paint", QStringLiteral("Vis\u00EDvel para alunos"),
         QStringLiteral("Oculto para alunos, mais longo"), false},
        {"font changed after a paint", QStringLiteral("Experimento 0042"), {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* guardado = l->_texto(0, 0, c.texto, l->_fonte(15), QColor(0xDC, 0xE4, 0xEE));
        auto* simples = new QGraphicsSimpleTextItem(c.texto);
        simples->setFont(l->_fonte(15));
        simples->setBrush(QColor(0xDC, 0xE4, 0xEE));
        ASSERT_EQ(pintar(guardado), pintar(simples));
        if (!c.depois.isEmpty()) {
            guardado->setText(c.depois);
            simples->setText(c.depois);
        }
        if (c.muda_fonte) {
            guardado->setFont(negrito);
            simples->setFont(negrito);
        }
        EXPECT_EQ(pintar(guardado), pintar(simples));
        delete simples;
    }
}
