// The chart buttons, the frequency choice, reading the participants' files
// again for each chart (an average folded file by file as they are read, on
// a worker), drawing, and the export of the figure.
#include "janela/analisador.h"

#include "core/media_em_fluxo.h"
#include "graficos/figura.h"
#include "graficos/graficos.h"
#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/texto_qt.h"
#include "janela/toolbar_pt.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace analisador::janela {

using namespace janela;

namespace {

// The two colours are references, so a Cores must be built from strings that outlive it; a
// temporary QString would leave it dangling.
struct Cores {
    const QString& cor;
    const QString& hover;
    int altura;
};

// Fill, hover and height of each chart button, in table order.
Cores cores_botao(bool media, size_t i)
{
    // The cuts at 1 and 6 follow the row order of BOTOES_INDIVIDUAL and BOTOES_MEDIA: row 0 is the
    // tallest, rows 1 to 5 share a colour, and rows from 6 on take the correlation colour. With
    // media false, i = 7 gives the correlation fill at height 30; with media true, the same row is
    // 28 high. Reordering a table moves its colours too.
    if (!media) {
        if (i == 0) return {COR_BOTAO_MARINHO, COR_BOTAO_MARINHO_HOVER, 34};
        if (i < 6) return {COR_BOTAO_MARINHO, COR_BOTAO_MARINHO_HOVER, 30};
        return {COR_BOTAO_CORRELACAO, COR_BOTAO_CORRELACAO_HOVER, 30};
    }
    if (i == 0) return {COR_BOTAO_MEDIA_PRIMEIRO, COR_BOTAO_MEDIA_PRIMEIRO_HOVER, 32};
    if (i < 6) return {COR_BOTAO_MEDIA, COR_BOTAO_MEDIA_HOVER, 28};
    return {COR_BOTAO_CORRELACAO_MEDIA, COR_BOTAO_CORRELACAO_MEDIA_HOVER, 28};
}

// A file left out of a chart: its name and why.
struct Recusado {
    std::string nome;
    QString motivo;
};

// The files left out, one entry per reason in the order they came: the
// first file of that reason, how many more, and the reason.
QStringList grupos_por_motivo(const std::vector<Recusado>& fora)
{
    // Groups point into `fora` instead of copying, so `fora` must stay unchanged until the lines
    // are built.
    std::vector<std::pair<const Recusado*, std::size_t>> grupos;
    // Reasons are compared as the text shown, so two causes worded alike fall into one group. The
    // linear search keeps first-seen order. Files A (x), B (y), C (x) give the groups (A, 2) and
    // (B, 1): one line for A and one other, then one for B alone.
    for (const auto& r : fora) {
        const auto it =
            std::find_if(grupos.begin(), grupos.end(), [&r](const auto& g) { return g.first->motivo == r.motivo; });
        if (it != grupos.end())
            ++it->second;
        else
            grupos.emplace_back(&r, 1);
    }
    QStringList linhas;
    // "outros" leaves out the file already named, hence n - 1; a group of one uses the wording
    // without a count.
    for (const auto& [r, n] : grupos)
        linhas << (n == 1 ? t("analisador_janela.carga_nao_lidos_um", {{"arquivo", q(r->nome)}, {"motivo", r->motivo}})
                          : t("analisador_janela.carga_nao_lidos_grupo",
                              {{"arquivo", q(r->nome)}, {"outros", QString::number(n - 1)}, {"motivo", r->motivo}}));
    return linhas;
}

// How many files the average left out, and why: every reason, each with its
// first file and how many more.
QString texto_deixados_de_fora(const std::vector<Recusado>& fora, size_t total)
{
    return t("analisador_janela.media_fora", {{"n", QString::number(fora.size())}, {"total", QString::number(total)}}) +
           QStringLiteral("\n") + grupos_por_motivo(fora).join(QStringLiteral("\n"));
}

QString lista_de_nomes(const std::vector<std::string>& nomes)
{
    QStringList r;
    for (const auto& n : nomes) r << q(n);
    return r.join(QStringLiteral(", "));
}

// The status line's notes of one read: the files cut short, the files refused.
QStringList notas_de_leitura(const std::vector<std::string>& incompletos, const std::vector<Recusado>& fora)
{
    // Holds at most two notes, the incomplete files first and then the refused ones. When both
    // inputs are empty the list is empty too, which blanks the status line.
    QStringList notas;
    if (incompletos.size() == 1)
        notas << t("analisador_janela.estado_incompleto", {{"arquivo", q(incompletos.front())}});
    else if (incompletos.size() > 1)
        notas << t("analisador_janela.estado_incompletos",
                   {{"n", QString::number(incompletos.size())}, {"arquivos", lista_de_nomes(incompletos)}});
    // Several refusals are folded by reason and joined with "; ", because _mostrar_estado_grafico
    // uses another separator between whole notes.
    if (fora.size() == 1)
        notas << t("analisador_janela.estado_recusado",
                   {{"arquivo", q(fora.front().nome)}, {"motivo", fora.front().motivo}});
    else if (fora.size() > 1)
        notas << t("analisador_janela.estado_recusados",
                   {{"n", QString::number(fora.size())},
                    {"arquivos", grupos_por_motivo(fora).join(QStringLiteral("; "))}});
    return notas;
}

namespace g = analisador::graficos;
using Registro = core::DadosParticipante;

// What an averaged chart keeps while its files are read, and the chart it
// makes of that once the last file is in.
struct Acumulador {
    // Called on the average's worker with each record that could be read, until one of these calls
    // throws.
    std::function<void(const Registro&)> adicionar;
    // Called once, after the last file, with n the number of files read; what it returns is later
    // run on the window's thread.
    std::function<Construtor(std::size_t n)> fechar;
};

// The builder draws the average computed once: a change of colour profile
// redraws the same numbers.
template <typename Fluxo, typename Resultado, typename Desenhar>
Acumulador acumular(std::shared_ptr<Fluxo> fluxo, Resultado resultado, Desenhar desenhar)
{
    // Both functions share one stream through the shared_ptr, so copying or moving the Acumulador
    // keeps what `adicionar` folds visible to `fechar`.
    return {[fluxo](const Registro& d) { fluxo->adicionar(d); },
            [fluxo, resultado, desenhar](std::size_t n) -> Construtor {
                // The average is worked out here, in the thread that calls `fechar`, and not when
                // the chart is drawn. The builder keeps only this result, n and the drawing
                // function, so the stream can be released. Copies of the builder, such as the one
                // in _ultimo_grafico, share the same result.
                auto r = std::make_shared<const decltype(resultado(*fluxo))>(resultado(*fluxo));
                return [r, n, desenhar](const DadosGrafico& d, QCustomPlot* fig, const OpcoesGrafico& o) {
                    // The builder expects the data to hold a single record, the reference one, as
                    // _concluir_media passes it.
                    desenhar(std::get<Registro>(d), *r, n, fig, o);
                };
            }};
}

// Shorthand for streams whose `resultado` takes no argument. The caller names the stream type, and
// the result type is deduced from it.
template <typename Fluxo, typename Desenhar>
Acumulador acumular(Desenhar desenhar)
{
    return acumular(
        std::make_shared<Fluxo>(), [](const Fluxo& f) { return f.resultado(); }, desenhar);
}

// A chart whose button takes no profile has none in its options; "padrao" stands in for it.
std::string perfil_de(const OpcoesGrafico& o) { return o.perfil.value_or("padrao"); }

// The averaged chart of that builder's name; nothing for any other name.
std::optional<Acumulador> acumulador_de(std::string_view construtor, const OpcoesGrafico& op)
{
    // Names are matched as text against the builder column of BOTOES_MEDIA; a row added there
    // needs a branch here, or its button ends in the "indisponível" dialog.
    if (construtor == "gerar_grafico_media") {
        // The mode is fixed when the chart is asked for. The result and the drawing must use the
        // same one, which holds because _concluir_media changes only the profile in the options
        // before drawing.
        const std::string modo = op.modo.value_or("acumulada");
        return acumular(
            std::make_shared<core::MediaFrequenciaEmFluxo>(),
            [modo](const core::MediaFrequenciaEmFluxo& f) { return f.resultado(modo); },
            [](const Registro& ref, const core::Frequencia& f, std::size_t n, QCustomPlot* fig,
               const OpcoesGrafico& o) {
                g::gerar_grafico_media(ref, f, n, fig, o.modo.value_or("acumulada"), perfil_de(o));
            });
    }
    if (construtor == "gerar_grafico_lag_media")
        return acumular<core::MediaLagEmFluxo>(
            [](const Registro& ref, const core::SerieTempo& s, std::size_t n, QCustomPlot* fig, const OpcoesGrafico&) {
                g::gerar_grafico_lag_media(ref, s, n, fig);
            });
    if (construtor == "gerar_grafico_u_media")
        return acumular<core::MediaUEmFluxo>([](const Registro& ref, const core::SerieTempo& s, std::size_t n,
                                                QCustomPlot* fig,
                                                const OpcoesGrafico&) { g::gerar_grafico_u_media(ref, s, n, fig); });
    if (construtor == "gerar_grafico_distribuicao_media")
        return acumular<core::MediaDistribuicaoEmFluxo>(
            [](const Registro& ref, const core::Distribuicao& r, std::size_t n, QCustomPlot* fig,
               const OpcoesGrafico& o) { g::gerar_grafico_distribuicao_media(ref, r, n, fig, perfil_de(o)); });
    // The buttons never pass a phase: the matrix covers the whole session.
    if (construtor == "gerar_grafico_transicoes_media")
        return acumular<core::MediaTransicoesEmFluxo>(
            [](const Registro& ref, const core::Matriz& m, std::size_t n, QCustomPlot* fig, const OpcoesGrafico&) {
                g::gerar_grafico_transicoes_media(ref, m, n, fig);
            });
    if (construtor == "gerar_grafico_acumulado_por_fase_media")
        return acumular<core::MediaAcumuladoPorFaseEmFluxo>(
            [](const Registro& ref, const std::vector<core::PainelFase>& p, std::size_t n, QCustomPlot* fig,
               const OpcoesGrafico& o) { g::gerar_grafico_acumulado_por_fase_media(ref, p, n, fig, perfil_de(o)); });
    if (construtor == "gerar_grafico_u_por_fase_media")
        return acumular<core::MediaUPorFaseEmFluxo>(
            [](const Registro& ref, const core::ValoresPorFase& v, std::size_t n, QCustomPlot* fig,
               const OpcoesGrafico&) { g::gerar_grafico_u_por_fase_media(ref, v, n, fig); });
    if (construtor == "gerar_grafico_lag_u_media")
        return acumular<core::MediaLagUEmFluxo>(
            [](const Registro& ref, const core::LagU& s, std::size_t n, QCustomPlot* fig, const OpcoesGrafico&) {
                g::gerar_grafico_lag_u_media(ref, s, n, fig);
            });
    if (construtor == "gerar_grafico_taxa_u_media")
        return acumular<core::MediaTaxaUEmFluxo>(
            [](const Registro& ref, const core::TaxaU& t, std::size_t n, QCustomPlot* fig, const OpcoesGrafico&) {
                g::gerar_grafico_taxa_u_media(ref, t, n, fig);
            });
    // _calcular_media turns this into an error dialog and starts no worker.
    return std::nullopt;
}

}  // namespace

// What the worker of an average hands back: the notes of the read, the first
// record and the chart's builder, or the error that stopped the average.
struct App::MediaLida {
    // Files that gave a record, incomplete ones included; the n the average is closed with.
    std::size_t lidos = 0;
    // The error text of each sealed file; the first is shown when no file could be read.
    std::vector<std::string> cifrados;
    // Files left out: name, and why (a sealed file's reason stays `nenhum`).
    std::vector<std::pair<std::string, std::optional<core::MotivoRecusa>>> de_fora;
    // Names, as the status line shows them.
    std::vector<std::string> incompletos;
    // _avisados_absoluta is keyed by path, so names would not do here.
    std::vector<std::string> absolutos;  // paths
    // The first record handed over, even if folding it into the average failed.
    std::optional<Registro> ref;
    // Stays empty when no file was read or when an error stopped the average.
    Construtor construtor;
    std::optional<std::string> erro;
    bool pontos_demais = false;  // the average stopped before its grid passed one chart's points
};

// Each row gives the handler name, the label, the builder name and three flags: averaged, takes
// the frequency mode, takes the colour profile. Row order matters, since cores_botao and the
// separators in _montar_botoes_graficos go by index: 0 to 2 the main charts, 3 to 5 variability, 6
// to 8 correlations.
const std::vector<BotaoGrafico>& App::BOTOES_INDIVIDUAL()
{
    // Built on the first call and kept for the rest of the run, so the row pointer
    // disparar_grafico takes stays valid.
    static const std::vector<BotaoGrafico> t{
        {"_grafico_individual", "Gerar Gráfico", "gerar_grafico_individual", false, true, true},
        {"_grafico_lag_individual", "LAG apresentado", "gerar_grafico_lag_individual", false, false, false},
        {"_grafico_u_individual", "U de imprevisibilidade", "gerar_grafico_u_individual", false, false, false},
        {"_grafico_distribuicao_individual", "Distribuição por fase", "gerar_grafico_distribuicao_individual", false,
         false, true},
        {"_grafico_transicoes_individual", "Matriz de transições", "gerar_grafico_transicoes_individual", false, false,
         false},
        {"_grafico_acumulado_fase_individual", "Acumulado por fase", "gerar_grafico_acumulado_por_fase_individual",
         false, false, true},
        {"_grafico_u_fase_individual", "U por fase", "gerar_grafico_u_por_fase_individual", false, false, false},
        {"_grafico_lag_u_individual", "LAG × U", "gerar_grafico_lag_u_individual", false, false, false},
        {"_grafico_taxa_u_individual", "Taxa reforços × U", "gerar_grafico_taxa_u_individual", false, false, false},
    };
    return t;
}

// Has the same nine charts in the same order as BOTOES_INDIVIDUAL, so both columns can share the
// index rules for colours and separators.
const std::vector<BotaoGrafico>& App::BOTOES_MEDIA()
{
    static const std::vector<BotaoGrafico> t{
        {"_grafico_media", "Média — Gerar Gráfico", "gerar_grafico_media", true, true, true},
        {"_grafico_lag_media", "Média — LAG apresentado", "gerar_grafico_lag_media", true, false, false},
        {"_grafico_u_media", "Média — U", "gerar_grafico_u_media", true, false, false},
        {"_grafico_distribuicao_media", "Média — Distribuição", "gerar_grafico_distribuicao_media", true, false, true},
        {"_grafico_transicoes_media", "Média — Transições", "gerar_grafico_transicoes_media", true, false, false},
        {"_grafico_acumulado_fase_media", "Média — Acumulado/fase", "gerar_grafico_acumulado_por_fase_media", true,
         false, true},
        {"_grafico_u_fase_media", "Média — U por fase", "gerar_grafico_u_por_fase_media", true, false, false},
        {"_grafico_lag_u_media", "Média — LAG × U", "gerar_grafico_lag_u_media", true, false, false},
        {"_grafico_taxa_u_media", "Média — Taxa × U", "gerar_grafico_taxa_u_media", true, false, false},
    };
    return t;
}

void App::_montar_modo_freq(QVBoxLayout* pai)
{
    auto* c1 = new QHBoxLayout;
    c1->setContentsMargins(14, 0, 14, 2);
    c1->addWidget(novo_rotulo(QStringLiteral("Cliques — frequência:"), 12, COR_TITULO_SECAO, nullptr, true));
    pai->addLayout(c1);

    auto* col = new QVBoxLayout;
    col->setContentsMargins(12, 0, 12, 8);
    col->setSpacing(2);
    // A button group is exclusive by default: checking one radio unchecks the other, so modo_freq
    // need only look at one of them.
    auto* grupo = new QButtonGroup(this);
    _radio_acumulada = new QRadioButton(QStringLiteral("Acumulada"));
    _radio_absoluta = new QRadioButton(QStringLiteral("Absoluta (por segundo)"));
    _radio_acumulada->setObjectName(QStringLiteral("radio_acumulada"));
    _radio_absoluta->setObjectName(QStringLiteral("radio_absoluta"));
    for (auto* r : {_radio_acumulada, _radio_absoluta}) {
        r->setFont(fonte(11));
        grupo->addButton(r);
        col->addWidget(r);
    }
    // Starts on the same mode that the averaged chart falls back to when its options carry none.
    _radio_acumulada->setChecked(true);
    pai->addLayout(col);
}

// Reads the radios directly, so _montar_modo_freq must have run first. The two strings are the
// mode values handed on to the chart builders.
std::string App::modo_freq() const { return _radio_absoluta->isChecked() ? "absoluta" : "acumulada"; }

void App::_montar_botoes_graficos(QVBoxLayout* pai, const std::vector<BotaoGrafico>& botoes, bool media)
{
    auto* col = new QVBoxLayout;
    col->setContentsMargins(12, 0, 12, media ? 4 : 6);
    col->setSpacing(4);  // 2 above and 2 below each button
    auto separador = [&](const QString& t) {
        auto* s = novo_rotulo(t, 10, COR_TEXTO_NOTA, nullptr);
        s->setAlignment(Qt::AlignHCenter);
        s->setContentsMargins(0, media ? 3 : 4, 0, 1);
        col->addWidget(s);
    };
    for (size_t i = 0; i < botoes.size(); ++i) {
        // A separator goes in before rows 3 and 6; the second falls where cores_botao changes to
        // the correlation colour.
        if (i == 3) separador(QStringLiteral("── Variabilidade ──"));
        if (i == 6) separador(QStringLiteral("── Correlações ──"));
        const Cores c = cores_botao(media, i);
        auto* b = novo_botao(QString::fromUtf8(botoes[i].texto), 12, c.altura, c.cor, c.hover, nullptr);
        // The object name is the handler name, so a button can be found by the same string that
        // disparar_grafico accepts.
        b->setObjectName(QString::fromUtf8(botoes[i].manipulador));
        // The click handler captures its own copy of the name, since `i` and `botoes` are gone
        // once this method returns.
        const std::string manipulador = botoes[i].manipulador;
        connect(b, &QPushButton::clicked, this, [this, manipulador] { disparar_grafico(manipulador); });
        col->addWidget(b);
    }
    // Only the individual column feeds the averaging list, so the extra button is left out of the
    // other one.
    if (!media) {
        col->addSpacing(6);
        auto* add = novo_botao(QStringLiteral("↓  Adicionar à média"), 12, 30, COR_BOTAO_ADICIONAR_MEDIA,
                               COR_BOTAO_ADICIONAR_MEDIA_HOVER, nullptr);
        add->setObjectName(QStringLiteral("btn_adicionar_media"));
        connect(add, &QPushButton::clicked, this, &App::_adicionar_a_media);
        col->addWidget(add);
    }
    pai->addLayout(col);
}

void App::_montar_acoes_individual(QVBoxLayout* pai) { _montar_botoes_graficos(pai, BOTOES_INDIVIDUAL(), false); }
void App::_montar_acoes_media(QVBoxLayout* pai) { _montar_botoes_graficos(pai, BOTOES_MEDIA(), true); }

// Reads the selected file afresh, on the calling thread. Each refusal opens its dialog here, so
// the caller only has to stop on an empty result. When a file was tried, _notas_leitura is
// replaced too; with no selection it is left as it was.
std::optional<core::DadosParticipante> App::_csv_sel()
{
    if (_sel_caminho.empty()) {
        _dialogo(QStringLiteral("aviso"), QStringLiteral("Selecione um participante na lista."));
        return std::nullopt;
    }
    const std::string nome = nome_do_caminho(_sel_caminho);
    core::LeituraCsv l;
    try {
        // Paths are kept as UTF-8 strings; u8path keeps accented names right on platforms where a
        // plain string is read in another encoding.
        l = core::ler_csv(std::filesystem::u8path(_sel_caminho));
    } catch (const core::ArquivoCifradoError& e) {
        // The status line gets the short reason, while the dialog carries the exception's own
        // text.
        _notas_leitura = notas_de_leitura({}, {{nome, t("analisador_janela.motivo_cifrado")}});
        _dialogo(QStringLiteral("erro"), QString::fromUtf8(e.what()));
        return std::nullopt;
    } catch (...) {
        // A failure that was thrown becomes an empty result with a reason, so the branch below
        // handles it like a refusal that ler_csv returned.
        l = core::LeituraCsv{};
        l.motivo = core::MotivoRecusa::ilegivel;
    }
    auto& d = l.dados;
    if (!d) {
        const QString motivo = texto_motivo(l.motivo);
        _notas_leitura = notas_de_leitura({}, {{nome, motivo}});
        _dialogo(QStringLiteral("erro"), QStringLiteral("Não foi possível ler o CSV selecionado.\n\n") + motivo);
        return std::nullopt;
    }
    // A file cut short is still charted; it only earns a note.
    _notas_leitura = notas_de_leitura(l.incompleto ? std::vector<std::string>{nome} : std::vector<std::string>{}, {});
    // The notice is given once per path. The set is shared with the averages, so a file already
    // announced by one of those stays quiet here.
    if (d->eh_absoluta && !_avisados_absoluta.contains(_sel_caminho)) {
        _avisados_absoluta.insert(_sel_caminho);
        _dialogo(QStringLiteral("aviso"),
                 QStringLiteral("Este arquivo é de frequência absoluta; o Analisador acumulou os valores só para "
                                "montar o gráfico, sem alterar o .csv."));
    }
    return d;
}

// Checks the request and copies what it needs on the window's thread, then leaves the reading to
// the worker, whose result comes back through _concluir_media. disparar_grafico has already
// stopped any earlier average.
void App::_calcular_media(const BotaoGrafico& botao, const OpcoesGrafico& op)
{
    if (_para_media.empty()) {
        _dialogo(QStringLiteral("aviso"), QStringLiteral("Adicione participantes à lista 'Para média' primeiro."));
        _mostrar_estado_grafico();
        return;
    }
    auto acumulador = acumulador_de(botao.construtor, op);
    if (!acumulador) {
        _dialogo(QStringLiteral("erro"), QStringLiteral("Erro ao gerar gráfico:\ngráfico indisponível nesta versão"));
        return;
    }
    std::vector<std::string> caminhos;
    std::vector<std::string> nomes;
    // The worker gets copies because the window may change _para_media while files are read. Both
    // vectors are filled together, so index i names the same file in each.
    for (const auto& e : _para_media) {
        caminhos.push_back(e.caminho);
        nomes.push_back(e.nome);
    }
    // The new number marks everything this worker posts; once _geracao_media moves on, those
    // messages are ignored.
    const std::uint64_t geracao = ++_geracao_media;
    const std::size_t total = caminhos.size();
    _calculando_media = true;
    _lbl_estado_grafico->definir(texto_progresso(0, total));
    // Captures are by value, the reader included, so later changes to the window's fields don't
    // reach a running average. The worker uses `this` only to post calls; the widgets are touched
    // on the window's thread.
    _media = std::jthread([this, geracao, caminhos = std::move(caminhos), nomes = std::move(nomes), total, op,
                           acc = std::move(*acumulador), ler = _ler_arquivo](std::stop_token parar) {
        // Shared so that the queued call at the end can keep the result alive after the worker's
        // function has returned.
        auto lida = std::make_shared<MediaLida>();
        auto ultimo = std::chrono::steady_clock::now();
        try {
            // The callback writes `lida` and the average without a lock, so it relies on being
            // called for one file at a time.
            ler_em_ordem(
                caminhos, ler,
                [&](std::size_t i, Lido&& l) {
                    if (l.cifrado) {
                        // An empty reason marks a sealed file; _concluir_media puts the text in.
                        lida->de_fora.emplace_back(nomes[i], std::nullopt);
                        lida->cifrados.push_back(std::move(*l.cifrado));
                    } else if (!l.dados) {
                        lida->de_fora.emplace_back(nomes[i], l.motivo);
                    } else {
                        if (l.incompleto) lida->incompletos.push_back(nomes[i]);
                        if (l.dados->eh_absoluta) lida->absolutos.push_back(caminhos[i]);
                        // Counts files read, not files folded: it goes on rising after an error,
                        // and then no chart is built from it.
                        ++lida->lidos;
                        // After an error the files are still read for their notes, as before.
                        if (!lida->erro) {
                            // Caught here so that one failed fold doesn't end the reading. The
                            // check above keeps the first error and skips folding from then on.
                            try {
                                acc.adicionar(*l.dados);
                            } catch (const core::GraficoGrandeDemais& e) {
                                lida->erro = e.what();
                                lida->pontos_demais = true;
                            } catch (const std::exception& e) {
                                lida->erro = e.what();
                            }
                        }
                        // Must come after the fold and the checks above, since moving the record
                        // out leaves nothing dependable in it.
                        if (!lida->ref) lida->ref = std::move(*l.dados);
                    }
                    const auto agora = std::chrono::steady_clock::now();
                    // Limits progress to about ten updates a second, so many small files don't
                    // flood the event queue. With files done at 30, 60, 90 and 120 ms, the first
                    // update is posted at 120 ms and says 4. The last file may go unreported, as
                    // the final status replaces the count anyway.
                    if (agora - ultimo >= std::chrono::milliseconds(100)) {
                        ultimo = agora;
                        // Queued, because widgets may only be touched from the window's thread,
                        // and so the worker doesn't wait for it.
                        QMetaObject::invokeMethod(
                            this,
                            [this, geracao, feitos = i + 1, total] {
                                // An update still in the queue when its average was replaced would
                                // otherwise overwrite the newer status.
                                if (geracao == _geracao_media)
                                    _lbl_estado_grafico->definir(texto_progresso(feitos, total));
                            },
                            Qt::QueuedConnection);
                    }
                },
                threads_de_leitura(), parar);
            // A stopped average posts no result; whoever stopped it has already moved the
            // generation on.
            if (parar.stop_requested()) return;
            // Closing here keeps the final computation off the window's thread. With no file read
            // there is nothing to average, so the builder stays empty.
            if (lida->lidos > 0 && !lida->erro) lida->construtor = acc.fechar(lida->lidos);
        } catch (const std::exception& e) {
            lida->erro = e.what();
        } catch (...) {
            // An exception leaving a thread's function would end the whole program.
            lida->erro = "erro desconhecido";
        }
        // The worker's last act: from here on `lida` belongs to the window's thread, which may
        // move from it freely.
        QMetaObject::invokeMethod(
            this, [this, geracao, lida, op] { _concluir_media(geracao, std::move(*lida), op); }, Qt::QueuedConnection);
    });
}

// Runs on the window's thread and waits for the worker to end. That wait can't deadlock on the
// worker's own messages, because they are queued rather than blocking.
void App::_parar_media()
{
    // Raised before the join, and even with no worker left, so results already queued are dropped
    // as well. If average 4 is running, this makes it 5, a late result marked 4 is ignored, and
    // the next average takes 6.
    ++_geracao_media;
    if (_media.joinable()) {
        _media.request_stop();
        _media.join();
    }
    _calculando_media = false;
}

void App::_concluir_media(std::uint64_t geracao, MediaLida&& lida, const OpcoesGrafico& op)
{
    if (geracao != _geracao_media) return;  // a later request or a "Limpar" came first
    if (_media.joinable()) _media.join();   // it has nothing left to do but return
    _calculando_media = false;
    std::vector<Recusado> de_fora;
    // Reasons become text here, on the window's thread; the worker hands over only the codes.
    for (const auto& [nome, motivo] : lida.de_fora)
        de_fora.push_back({nome, motivo ? texto_motivo(*motivo) : t("analisador_janela.motivo_cifrado")});
    bool novo = false;
    // The insert stands first so that it runs for each path; with `novo ||` in front, the first
    // new path would stop the later ones from being recorded. With A known and B and C new, `novo`
    // goes false, true, true and all three end up in the set.
    for (const auto& c : lida.absolutos) novo = _avisados_absoluta.insert(c).second || novo;
    _notas_leitura = notas_de_leitura(lida.incompletos, de_fora);
    // When nothing could be read, a sealed file's own message takes precedence over the general
    // one, as it says more about the cause.
    if (lida.lidos == 0) {
        _dialogo(QStringLiteral("erro"), lida.cifrados.empty() ? QStringLiteral("Nenhum CSV válido na lista de média.")
                                                               : QString::fromUtf8(lida.cifrados.front()));
    } else {
        // An average that quietly drops participants reads as the whole group's.
        if (!de_fora.empty()) _dialogo(QStringLiteral("aviso"), texto_deixados_de_fora(de_fora, _para_media.size()));
        // One path not announced before is enough to show the notice, but the count covers all of
        // them: 3 absolute files out of 5 read, one of them new, gives "3 de 5".
        if (!lida.absolutos.empty() && novo)
            _dialogo(QStringLiteral("aviso"), QString::number(lida.absolutos.size()) + QStringLiteral(" de ") +
                                                  QString::number(lida.lidos) +
                                                  QStringLiteral(" arquivo(s) da média eram de frequência absoluta; "
                                                                 "acumulados só para o gráfico."));
        // Tested before `erro`, which is set as well in this case; the other order would show the
        // general message instead.
        if (lida.pontos_demais)
            _dialogo(QStringLiteral("erro"), texto_media_pontos_demais());
        else if (lida.erro)
            _dialogo(QStringLiteral("erro"),
                     QStringLiteral("Erro ao gerar gráfico:\n") + QString::fromUtf8(*lida.erro));
        else if (lida.ref) {
            // The colour profile only colours the drawing: one chosen while
            // the files were read is the one the chart is drawn with.
            OpcoesGrafico desenho = op;
            // Replaced only when the chart takes a profile, so the others keep an empty one. The
            // mode stays as requested, since the numbers were computed for it.
            if (desenho.perfil) desenho.perfil = _perfil_cor;
            _plotar(lida.construtor, DadosGrafico(std::move(*lida.ref)), desenho);
        }
    }
    // Comes after the dialogs and the drawing, and replaces the progress count; with no notes the
    // line goes blank.
    _mostrar_estado_grafico();
    emit grafico_concluido();
}

void App::_plotar(const Construtor& func, const DadosGrafico& args, const OpcoesGrafico& kwargs)
{
    try {
        // Calling an empty std::function would throw too, but with a message that means nothing to
        // the user.
        if (!func) throw std::runtime_error("gráfico indisponível nesta versão");
        func(args, _fig, kwargs);
        // Repaints at once instead of leaving it to a later paint event.
        _canvas->replot(QCustomPlot::rpImmediateRefresh);
    } catch (const std::exception& e) {
        _dialogo(QStringLiteral("erro"), QStringLiteral("Erro ao gerar gráfico:\n") + QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        // Nothing may escape into the toolkit's event loop.
        _dialogo(QStringLiteral("erro"), QStringLiteral("Erro ao gerar gráfico:\nerro desconhecido"));
        return;
    }
    // Reached only when drawing succeeded, so a failed chart leaves the previous one recorded
    // here. For an average, the copied builder carries the finished numbers and needs no file read
    // again.
    _ultimo_grafico = UltimoGrafico{func, args, kwargs};
    // A new chart has new axes: the old views mean nothing to it.
    _toolbar->update();
}

void App::disparar_grafico(const std::string& manipulador)
{
    const BotaoGrafico* botao = nullptr;
    for (const auto* tabela : {&BOTOES_INDIVIDUAL(), &BOTOES_MEDIA()})
        for (const auto& b : *tabela)
            if (manipulador == b.manipulador) botao = &b;
    // An unknown name returns before anything is touched, so an average in progress goes on.
    if (!botao) return;
    OpcoesGrafico op;
    // Options the chart doesn't take are left empty rather than filled with a default;
    // _concluir_media relies on that for the profile.
    if (botao->com_modo) op.modo = modo_freq();
    if (botao->com_perfil) op.perfil = _perfil_cor;
    // A chart asked for now replaces an average still being read.
    _parar_media();
    // Cleared only after the old average is stopped, so the notes that follow belong to this
    // request alone.
    _notas_leitura.clear();
    if (botao->media) {
        // Returns while the files are still being read, so the status line is left to the progress
        // count and _concluir_media.
        _calcular_media(*botao, op);
        return;
    }
    auto um = _csv_sel();
    if (!um) {
        _mostrar_estado_grafico();
        return;
    }
    _plotar(construtor_por_nome(botao->construtor), DadosGrafico(std::move(*um)), op);
    // Shown even if the drawing failed, since the notes describe the reading of the file.
    _mostrar_estado_grafico();
}

// Also serves to clear the line: an empty list joins to an empty text.
void App::_mostrar_estado_grafico() { _lbl_estado_grafico->definir(_notas_leitura.join(QStringLiteral("  ·  "))); }

void App::_salvar()
{
    // With no chooser set, the name is empty and the save ends quietly, just like a cancelled
    // dialog.
    const QString nome = escolher_nome_salvar ? escolher_nome_salvar() : QString();
    if (nome.isEmpty()) return;
    // Remembered before the export, so the next dialog can open in the chosen folder even if this
    // save fails.
    _ultima_pasta_dos_dialogos = QFileInfo(nome).absolutePath();
    // The returned optional holds a value only on failure, and that value is the message shown.
    // The UTF-16 name keeps accented characters intact.
    if (const auto erro = graficos::exportar_figura(_fig, nome.toStdU16String(), 150.0, true)) {
        _dialogo(QStringLiteral("erro"), QStringLiteral("Erro ao salvar:\n") + QString::fromStdString(*erro));
        return;
    }
    _dialogo(QStringLiteral("info"), QStringLiteral("Gráfico salvo em:\n") + nome);
}

}  // namespace analisador::janela
