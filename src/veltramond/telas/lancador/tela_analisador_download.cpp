// The analysis program's installer download: the addresses come from the
// backend's settings row, the file is saved (never run) in the results
// folder or in ~/Downloads.
#include "telas/lancador/tela_analisador.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "rede/supabase_config.h"
#include "rede/download.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "base/io_atomico.h"
#include "base/pastas_escritas.h"
#include "base/texto_erro.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::lancador::tela_analisador {

namespace fs = std::filesystem;
namespace http = veltramond::rede::http;
namespace download = veltramond::rede::download;
using base::i18n::t;
using base::i18n::tq;

namespace {

constexpr const char* TITULO = "Analisador Veltramond";
constexpr int LARGURA = 420;
constexpr int ALTURA = 280;
constexpr int TIMEOUT_CONSULTA_S = 8;
// Connection, and the longest stretch without data; the transfer as a whole
// has no limit.
constexpr int TIMEOUT_DOWNLOAD_S = 60;

std::string minusculo(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Plain HTTP would expose the key and let anyone on the path swap the
// installer.
bool eh_https(const std::string& url) { return minusculo(url.substr(0, 8)) == "https://"; }

bool parece_html(std::string inicio)
{
    if (inicio.rfind("\xEF\xBB\xBF", 0) == 0) inicio.erase(0, 3);
    const auto a = inicio.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return false;
    const std::string s = minusculo(inicio.substr(a, 15));
    return s.rfind("<!doctype html", 0) == 0 || s.rfind("<html", 0) == 0;
}

std::string campo_texto(const nlohmann::json& linha, const char* chave)
{
    const auto it = linha.find(chave);
    return it != linha.end() && it->is_string() ? it->get<std::string>() : std::string();
}

fs::path caminho_de_texto(const std::string& texto) { return fs::path(std::u8string(texto.begin(), texto.end())); }

std::string texto_de_caminho(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

int div_piso(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

estilo::Botao estilo_baixar()
{
    estilo::Botao b;
    b.largura = 300;
    b.altura = 40;
    b.fonte_px = 13;
    b.negrito = true;
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_noite);
    b.raio = 6;
    return b;
}

}  // namespace

std::atomic<int> _DialogoDownload::_workers_ativos{0};
std::function<void(const QString&, int)> _DialogoDownload::_ao_atualizar_para_testes;

void _DialogoDownload::_reativar_botao(const std::shared_ptr<Compartilhado>& estado)
{
    if (estado->cancelado.load()) return;
    QPointer<_DialogoDownload> dlg = estado->dialogo;
    comum::entregar(dlg, [estado, dlg] {
        if (!dlg || estado->cancelado.load() || !dlg->_btn) return;
        dlg->_btn->setEnabled(true);
        dlg->_btn->setText(tq("analisador.baixar_btn"));
    });
}

// ---- core of the download (no widgets) -------------------------------------

std::string _url_config()
{
    const std::string base = rede::supabase_config::SUPABASE_URL();
    if (base.empty()) return {};
    return base + "/rest/v1/config_sistema?select=analisador_url_download,analisador_url_fallback";
}

std::pair<std::string, std::string> buscar_urls(const std::string& url_cfg, const std::string& chave)
{
    if (!eh_https(url_cfg)) return {};
    const http::Resposta r =
        http::get(url_cfg, {{"apikey", chave}, {"Authorization", "Bearer " + chave}}, TIMEOUT_CONSULTA_S);
    if (!r.ok()) return {};
    const auto json = http::decodificar_json(r);
    // No row filter: the first row of the reply is the one.
    if (!json || !json->is_array() || json->empty() || !json->front().is_object()) return {};
    return {campo_texto(json->front(), "analisador_url_download"),
            campo_texto(json->front(), "analisador_url_fallback")};
}

fs::path _pasta_do_download(const std::string& pasta_csv)
{
    return pasta_csv.empty() ? caminho_de_texto(QDir::homePath().toStdString()) / "Downloads"
                             : caminho_de_texto(pasta_csv);
}

int limpar_temporarios_do_instalador()
{
    // Only the installer's own temporaries: the folder is the user's, and
    // other programs' files share it.
    return base::io_atomico::remover_temporarios_de(_pasta_do_download({}) / NOME_INSTALADOR);
}

std::optional<int> percentual(long long recebidos, long long total)
{
    if (total <= 0) return std::nullopt;
    const double pct = static_cast<double>(recebidos) / static_cast<double>(total) * 100.0;
    return std::min(100, static_cast<int>(pct));
}

std::optional<std::string> baixar_instalador(const std::string& url, const fs::path& destino,
                                             const std::function<void(long long, long long)>& progresso)
{
    if (!eh_https(url)) return t("analisador.erro_so_https");
    // Written beside the target under the program's own temporary name and
    // renamed over it only when complete: an earlier copy survives a failed
    // download, no half file is left, and what a crash leaves is known to the
    // start-up clean-up. The system's own words stay out of the label.
    std::optional<base::io_atomico::EscritaAtomica> arquivo;
    try {
        arquivo.emplace(destino);
    } catch (const std::exception&) {
        return t("analisador.erro_gravar_instalador");
    }

    std::string inicio;  // first bytes, to tell a web page from an installer
    long long escritos = 0;
    bool falha_escrita = false;
    // Every hop over HTTPS: plain HTTP would let anyone on the path swap the installer.
    download::Pedido p;
    p.url = url;
    p.timeout_s = TIMEOUT_DOWNLOAD_S;
    p.ao_receber = [&](std::string_view pedaco) {
        if (inicio.size() < 512) inicio.append(pedaco.substr(0, 512 - inicio.size()));
        try {
            arquivo->escrever(pedaco);
        } catch (const std::exception&) {
            falha_escrita = true;
            return false;
        }
        escritos += static_cast<long long>(pedaco.size());
        return true;
    };
    p.ao_progresso = progresso;
    const download::Resultado r = download::baixar(p);

    auto falha = [&](std::string msg) -> std::optional<std::string> {
        arquivo->cancelar();
        return msg;
    };
    if (falha_escrita) return falha(t("analisador.erro_gravar_instalador"));
    if (r.motivo == download::Motivo::endereco_recusado) return falha(t("analisador.erro_so_https"));
    // The kind's translated text; the client's own words are not for the label.
    if (!r.ok()) {
        base::log_de_modulo("LANCADOR").escrever("download do analisador: " + r.detalhe);
        return falha(http::mensagem_falha(r.falha));
    }
    const auto tipo = r.cabecalhos.find("content-type");
    if ((tipo != r.cabecalhos.end() && minusculo(tipo->second).rfind("text/html", 0) == 0) || parece_html(inicio))
        return falha(t("analisador.erro_pagina_html"));
    if (escritos < TAMANHO_MINIMO_INSTALADOR) return falha(t("analisador.erro_arquivo_pequeno", {{"bytes", escritos}}));
    try {
        arquivo->concluir();
    } catch (const std::exception&) {
        return t("analisador.erro_gravar_instalador");
    }
    return std::nullopt;
}

// ---- the dialog --------------------------------------------------------------

_DialogoDownload::_DialogoDownload(comum::AppTelas* app, const std::string& pasta_csv)
    : QWidget(app, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), _app(app),
      _pasta_csv(pasta_csv), _estado(std::make_shared<Compartilhado>())
{
    _estado->pasta_csv = pasta_csv;
    _estado->dialogo = this;
    setObjectName(QStringLiteral("dialogo_download_analisador"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromUtf8(TITULO));
    setFixedSize(LARGURA, ALTURA);
    // Modal for the program's windows; not always on top itself.
    setWindowModality(Qt::ApplicationModal);
    if (_app) {
        const QRect g = _app->geometry();
        move(g.x() + div_piso(g.width() - LARGURA, 2), g.y() + div_piso(g.height() - ALTURA, 2));
    }
    _montar_ui();
    show();
}

void _DialogoDownload::closeEvent(QCloseEvent* ev)
{
    // The window's close button closes like Cancel.
    ev->ignore();
    _fechar();
}

void _DialogoDownload::_fechar()
{
    if (_estado->cancelado.exchange(true)) return;
    hide();
    deleteLater();
}

void _DialogoDownload::_montar_ui()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    QFrame* fundo = estilo::quadro(this, cor::fundo_painel, 0);
    raiz->addWidget(fundo);

    auto* v = new QVBoxLayout(fundo);
    v->setContentsMargins(10, 0, 10, 0);
    v->setSpacing(0);

    v->addSpacing(24);
    QLabel* titulo = estilo::rotulo(fundo, QString::fromUtf8(TITULO), 16, cor::creme, true);
    titulo->setObjectName(QStringLiteral("titulo"));
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(4);

    QLabel* desc = estilo::rotulo(fundo, tq("analisador.baixar_instalador_desc"), 13, cor::texto_brando);
    desc->setObjectName(QStringLiteral("descricao"));
    desc->setAlignment(Qt::AlignCenter);
    // A fixed width lets a wrapped line claim the height it needs.
    desc->setWordWrap(true);
    desc->setFixedWidth(LARGURA - 20);
    v->addWidget(desc, 0, Qt::AlignHCenter);
    v->addSpacing(20);

    _btn = estilo::botao(fundo, tq("analisador.baixar_btn"), estilo_baixar());
    _btn->setObjectName(QStringLiteral("_btn"));
    connect(_btn, &QPushButton::clicked, this, [this] { _iniciar_download(); });
    v->addWidget(_btn, 0, Qt::AlignHCenter);

    v->addSpacing(10);
    _barra = new QProgressBar(fundo);
    _barra->setObjectName(QStringLiteral("_barra"));
    _barra->setRange(0, 100);
    _barra->setValue(0);
    _barra->setTextVisible(false);
    _barra->setFixedSize(300, 8);
    _barra->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:4px;}"
                                         "QProgressBar::chunk{background:%2;border-radius:4px;}")
                              .arg(estilo::css(cor::barra), estilo::css(cor::controle)));
    v->addWidget(_barra, 0, Qt::AlignHCenter);
    v->addSpacing(4);

    _lbl_prog = estilo::rotulo(fundo, QString(), 11, cor::ouro);
    _lbl_prog->setObjectName(QStringLiteral("_lbl_prog"));
    _lbl_prog->setAlignment(Qt::AlignCenter);
    _lbl_prog->setWordWrap(true);
    _lbl_prog->setFixedWidth(LARGURA - 20);
    v->addWidget(_lbl_prog, 0, Qt::AlignHCenter);

    v->addSpacing(14);
    estilo::Botao bc;
    bc.largura = 100;
    bc.altura = 30;
    bc.cor = std::string(cor::botao);
    bc.hover = std::string(cor::botao_hover_suave);
    bc.raio = 6;
    auto* cancelar = estilo::botao(fundo, QStringLiteral("Cancelar"), bc);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    connect(cancelar, &QPushButton::clicked, this, [this] { _fechar(); });
    v->addWidget(cancelar, 0, Qt::AlignHCenter);
    v->addStretch(1);
}

void _DialogoDownload::_iniciar_download()
{
    _btn->setEnabled(false);
    _btn->setText(QStringLiteral("Baixando…"));
    ++_workers_ativos;
    comum::em_trabalhador("analisador_dl", [estado = _estado] { _DialogoDownload::_worker(estado); });
}

void _DialogoDownload::_upd(const std::string& texto, std::optional<int> pct) { _upd(_estado, texto, pct); }

void _DialogoDownload::_upd(const std::shared_ptr<Compartilhado>& estado, const std::string& texto,
                            std::optional<int> pct)
{
    if (estado->cancelado.load()) return;
    QPointer<_DialogoDownload> dlg = estado->dialogo;
    comum::entregar(dlg, [estado, dlg, texto, pct] {
        if (!dlg || estado->cancelado.load()) return;
        if (dlg->_lbl_prog) dlg->_lbl_prog->setText(QString::fromStdString(texto));
        if (pct && dlg->_barra) dlg->_barra->setValue(std::clamp(*pct, 0, 100));
        if (_ao_atualizar_para_testes && dlg->_lbl_prog && dlg->_barra)
            _ao_atualizar_para_testes(dlg->_lbl_prog->text(), dlg->_barra->value());
    });
}

std::pair<std::string, std::string> _DialogoDownload::_buscar_urls()
{
    const std::string url = _url_config();
    if (url.empty()) return {};
    return buscar_urls(url, rede::supabase_config::SUPABASE_KEY());
}

void _DialogoDownload::_worker(std::shared_ptr<Compartilhado> estado)
{
    try {
        const auto [url_pri, url_fall] = _buscar_urls();
        std::vector<std::string> urls;
        for (const std::string& u : {url_pri, url_fall})
            if (!u.empty() && std::find(urls.begin(), urls.end(), u) == urls.end()) urls.push_back(u);
        if (urls.empty()) {
            _upd(estado, t("analisador.erro_link_indisponivel"));
            _reativar_botao(estado);
            --_workers_ativos;
            return;
        }

        const fs::path pasta = _pasta_do_download(estado->pasta_csv);
        std::error_code ec;
        fs::create_directories(pasta, ec);
        if (ec) throw fs::filesystem_error("criar a pasta do download", pasta, ec);
        // The results folder is one the start-up clean-up visits once the
        // program wrote there; ~/Downloads is not (limpar_temporarios_do_instalador).
        if (!estado->pasta_csv.empty()) base::pastas_escritas::lembrar(pasta);
        const fs::path destino = pasta / NOME_INSTALADOR;

        auto progresso = [estado](long long recebidos, long long total) {
            if (const auto pct = percentual(recebidos, total))
                _upd(estado, "Baixando… " + std::to_string(*pct) + "%", *pct);
        };
        // The fallback address also stands in when the primary one fails.
        std::optional<std::string> erro;
        for (const std::string& url : urls) {
            erro = baixar_instalador(url, destino, progresso);
            if (!erro) break;
        }
        if (erro) throw base::ErroTraduzido(*erro);

        _upd(estado, "✓  Salvo em: " + texto_de_caminho(destino), 100);
        if (!estado->cancelado.load()) {
            QPointer<_DialogoDownload> dlg = estado->dialogo;
            const std::string d = texto_de_caminho(destino);
            comum::entregar(dlg, [estado, dlg, d] {
                if (dlg && !estado->cancelado.load()) dlg->_concluir(d);
            });
        }
    } catch (const std::exception& e) {
        _upd(estado, t("comum.erro_prefixo",
                       {{"msg", base::texto_do_erro(e, base::log_de_modulo("LANCADOR"), "download do analisador")}}));
        _reativar_botao(estado);
    } catch (...) {
        _upd(estado, t("comum.erro_prefixo", {{"msg", http::mensagem_falha(http::Falha::resposta_invalida)}}));
        _reativar_botao(estado);
    }
    --_workers_ativos;
}

void _DialogoDownload::_concluir(const std::string& destino)
{
    QPointer<_DialogoDownload> eu(this);
    comum::utils::dialogo_info(this, tq("analisador.download_concluido_titulo") + QStringLiteral("\n\n") +
                                         tq("analisador.instalador_salvo_em", {{"destino", destino}}));
    if (eu) _fechar();
}

}  // namespace veltramond::telas::lancador::tela_analisador
