#include "telas/login/tela_login.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/gerenciador_senhas.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "base/log_arquivo.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "base/cores.h"
#include "telas/comum/fila_avisos.h"
#include "base/i18n.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::login {
namespace {

using Json = nlohmann::ordered_json;
using base::i18n::tq;
using estilo::css;

std::string texto_de(const Json& obj, const char* chave, const std::string& padrao = {})
{
    if (!obj.is_object()) return padrao;
    const auto it = obj.find(chave);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : padrao;
}

bool g_avisou_sem_k1 = false;

// A widget in the card's column whose gap above travels with it when it is
// moved to the end of the column.
QWidget* com_gap(QWidget* pai, QWidget* w, int gap_acima, Qt::Alignment alin = Qt::AlignHCenter)
{
    auto* h = new QWidget(pai);
    h->setAttribute(Qt::WA_TranslucentBackground);
    auto* l = new QVBoxLayout(h);
    l->setContentsMargins(0, gap_acima, 0, 0);
    l->setSpacing(0);
    w->setParent(h);
    l->addWidget(w, 0, alin);
    return h;
}

}  // namespace

// ---- tables and sizes ------------------------------------------------------

const std::map<std::string, CoresPerfil>& _CORES()
{
    static const std::map<std::string, CoresPerfil> t{
        {"professor", {cor::perfil_professor, cor::perfil_professor, cor::perfil_professor_escuro}},
        {"aluno", {cor::perfil_aluno, cor::perfil_aluno, cor::marca}},
        {"pesquisador", {cor::perfil_pesquisador, cor::perfil_pesquisador, cor::perfil_pesquisador_escuro}},
        {"participante", {cor::perfil_participante, cor::perfil_participante, cor::perfil_participante_escuro}},
        {"tecnico", {cor::vinho, cor::vinho, cor::vinho_escuro}},
    };
    return t;
}

CoresPerfil cores_perfil(const std::string& perfil)
{
    const auto it = _CORES().find(perfil);
    return it != _CORES().end() ? it->second : _CORES().at("professor");
}

MedidasLogin medidas_login(int sh)
{
    MedidasLogin m{};
    m.font_titulo = std::max(18, sh / 42);
    m.font_label = std::max(14, sh / 60);
    m.font_botao = std::max(14, sh / 55);
    m.font_icone = std::max(36, sh / 18);
    m.btn_height = std::max(44, sh / 20);
    m.btn_width = std::max(180, sh / 6);
    m.entry_width = std::max(280, sh / 4);
    m.card_pad = std::max(32, sh / 24);
    m.fonte_pequena = std::max(11, m.font_label - 2);
    m.raio = m.btn_height / 4;
    return m;
}

MedidasAvisoPadrao medidas_aviso_padrao(int sw, int sh)
{
    MedidasAvisoPadrao m{};
    m.fonte = std::max(13, sh / 65);
    m.btn_h = std::max(36, sh / 24);
    m.btn_w = std::max(90, sh / 10);
    m.largura = std::max(400, sh / 2);
    m.altura = std::max(180, sh / 5);
    m.x = (sw - m.largura) / 2;
    m.y = (sh - m.altura) / 2;
    m.quebra = m.largura - 48;
    return m;
}

std::string _mascarar_email(const std::string& email)
{
    const auto arroba = email.find('@');
    if (email.empty() || arroba == std::string::npos) return "***";
    const std::string local = email.substr(0, arroba);
    const std::string dominio = email.substr(arroba + 1);
    // Characters, not bytes: an accented first letter stays whole.
    const std::u32string l = QString::fromStdString(local).toStdU32String();
    if (l.empty()) return "***";
    auto u8 = [](char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); };
    std::string mascarado = u8(l.front()) + "***";
    if (l.size() >= 3) mascarado += u8(l.back());
    return mascarado + "@" + dominio;
}

std::string chave_motivo_recup(const std::string& motivo)
{
    if (motivo == "sem_email" || motivo == "sem_responsavel") return "login.recup_erro_sem_email";
    if (motivo == "campus_invalido") return "login.recup_erro_campus";
    if (motivo == "sem_plano") return "login.recup_erro_sem_plano";
    if (motivo == "rede") return "login.recup_erro_rede";
    return "login.recup_falha_envio";
}

void _avisar_sem_k1(QWidget* app, const std::string& estado)
{
    if (g_avisou_sem_k1 || (estado != "precisa_codigo" && estado != "precisa_criar")) return;
    g_avisou_sem_k1 = true;
    const char* chave = estado == "precisa_codigo" ? "login.sem_k1_precisa_codigo" : "login.sem_k1_precisa_criar";
    base::_log_arquivo("AVISO", "maquina sem K1 apos login (estado=" + estado + ")");
    QPointer<QWidget> janela(app);
    comum::fila_avisos::enfileirar(app, [janela, chave]() -> QWidget* {
        try {
            if (janela) comum::utils::dialogo_info(janela.data(), tq(chave));
        } catch (...) {
            // The user is already on the next screen; a failed dialog stops nothing.
        }
        return nullptr;
    });
}

void _reiniciar_aviso_k1_para_testes() { g_avisou_sem_k1 = false; }

// ---- construction ------------------------------------------------------------

TelaLogin::TelaLogin(comum::AppTelas* app_principal, const Json&) : TelaLogin(app_principal, ServicosLogin{}) {}

TelaLogin::TelaLogin(comum::AppTelas* a, ServicosLogin s) : QFrame(a->janela()), app(a), servicos_(std::move(s))
{
    _completar_servicos();

    setObjectName(QStringLiteral("TelaLogin"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#TelaLogin{background:%1;}").arg(css(cor::fundo_janela)));

    const int sh = app->area_util().second;
    m = medidas_login(sh);
    perfil = app->perfil("professor");
    const CoresPerfil cores = cores_perfil(perfil);

    _montar_cartao(cores);
    _montar_cabecalho(cores, sh);
    _montar_cabecalho_senha();
    _montar_campo_senha(sh);
    QWidget* erro_h = _montar_erro();
    _montar_botoes(cores, sh);
    if (perfil == "professor") _montar_recuperacao(sh);
    _reservar_lugar_do_erro(erro_h);
    _ligar_sinais();

    entry_senha->setFocus(Qt::OtherFocusReason);
    QPointer<TelaLogin> eu(this);
    app->bind_escape([eu] {
        if (eu) eu->_cancelar();
    });
}

void TelaLogin::_completar_servicos()
{
    namespace g = dados::gerenciador;
    namespace rp = instituicao::responsavel_cache;
    if (!servicos_.conferir_senha) {
        if (servicos_.verificar_senha) {
            servicos_.conferir_senha = [v = servicos_.verificar_senha](const std::string& p, const std::string& x) {
                return v(p, x) ? g::ConferenciaSenha::certa : g::ConferenciaSenha::errada;
            };
        } else {
            servicos_.conferir_senha = g::conferir_senha;
        }
    }
    if (!servicos_.verificar_senha) servicos_.verificar_senha = g::verificar_senha;
    if (!servicos_.verificar_senha_responsavel)
        servicos_.verificar_senha_responsavel = [](const std::string& x) { return rp::verificar_senha_responsavel(x); };
    if (!servicos_.setup_k1_silencioso)
        servicos_.setup_k1_silencioso = [](const std::string& gr, const std::string& fp) {
            return instituicao::cripto::setup_k1_silencioso(gr, fp);
        };
    if (!servicos_.info_responsavel) servicos_.info_responsavel = [] { return rp::info_responsavel(false); };
    if (!servicos_.sincronizar_responsavel) servicos_.sincronizar_responsavel = [] { rp::sincronizar(); };
    if (!servicos_.senha_padrao_staff) servicos_.senha_padrao_staff = [] { return g::_SENHAS_PADRAO()["professor"]; };
    if (!servicos_.senha_padrao_responsavel)
        servicos_.senha_padrao_responsavel = [] { return rede::supabase_config::SENHA_PADRAO_RESPONSAVEL(); };
    if (!servicos_.lancar)
        servicos_.lancar = [](std::function<void()> f) { comum::em_trabalhador("login", std::move(f)); };
}

void TelaLogin::_montar_cartao(const CoresPerfil& cores)
{
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("card"));
    estilo::borda_quadro(_card, cor::fundo_cartao, 20, 2, cores.glow);
    grade->addWidget(_card, 0, 0, Qt::AlignCenter);

    coluna_ = new QVBoxLayout(_card);
    coluna_->setContentsMargins(m.card_pad, m.card_pad, m.card_pad, m.card_pad);
    coluna_->setSpacing(0);
    coluna_->setSizeConstraint(QLayout::SetFixedSize);
}

void TelaLogin::_montar_cabecalho(const CoresPerfil& cores, int sh)
{
    const std::string titulo = perfil == "professor" ? "login.titulo_professor"
                               : perfil == "tecnico" ? "login.titulo_tecnico"
                                                     : "login.titulo_pesquisador";
    const std::string badge = perfil == "professor" ? "perfil.professor"
                              : perfil == "tecnico" ? "perfil.tecnico"
                                                    : "perfil.pesquisador";

    auto* cadeado = estilo::rotulo(_card, QStringLiteral("\U0001F512"), m.font_icone, cor::texto_sobre_cor);
    coluna_->addWidget(cadeado, 0, Qt::AlignHCenter);
    coluna_->addSpacing(std::max(6, sh / 100));

    auto* quadro_badge = estilo::quadro(_card, cores.main, 20);
    quadro_badge->setObjectName(QStringLiteral("badge"));
    estilo::borda_quadro(quadro_badge, cores.main, 20, 0, "transparent");
    auto* lb = new QHBoxLayout(quadro_badge);
    lb->setContentsMargins(8, 4, 8, 4);
    _lbl_badge = estilo::rotulo(quadro_badge, QStringLiteral("  ") + tq(badge) + QStringLiteral("  "),
                                std::max(12, sh / 68), cor::texto_sobre_cor, true);
    lb->addWidget(_lbl_badge);
    // A radius above half the height would draw square corners.
    estilo::borda_quadro(quadro_badge, cores.main, std::min(20, quadro_badge->sizeHint().height() / 2), 0,
                         "transparent");
    coluna_->addWidget(quadro_badge, 0, Qt::AlignHCenter);
    coluna_->addSpacing(std::max(10, sh / 70));

    _lbl_titulo = estilo::rotulo(_card, tq(titulo), m.font_titulo, cor::texto, true);
    coluna_->addWidget(_lbl_titulo, 0, Qt::AlignHCenter);
    coluna_->addSpacing(std::max(20, sh / 44));
}

// Password header: caption, " ? " and the help text under them.
void TelaLogin::_montar_cabecalho_senha()
{
    const std::string ajuda = perfil == "tecnico"     ? "login.ajuda_tecnico"
                              : perfil == "professor" ? "login.ajuda_professor"
                                                      : "login.ajuda";
    auto* cab = new QWidget(_card);
    cab->setAttribute(Qt::WA_TranslucentBackground);
    cab_layout_ = new QVBoxLayout(cab);
    cab_layout_->setContentsMargins(0, 0, 0, 0);
    cab_layout_->setSpacing(0);
    auto* linha = new QHBoxLayout();
    linha->setSpacing(8);
    linha->addWidget(estilo::rotulo(cab, tq("login.senha"), m.font_label, cor::texto_suave));
    _btn_ajuda = estilo::botao_texto(cab, QStringLiteral(" ? "), m.fonte_pequena, cor::info, true, false,
                                     cor::fundo_destaque, 4);
    _btn_ajuda->setObjectName(QStringLiteral("btn_ajuda"));
    linha->addWidget(_btn_ajuda);
    linha->addStretch(1);
    cab_layout_->addLayout(linha);
    _lbl_ajuda = estilo::rotulo(cab, tq(ajuda), m.fonte_pequena, cor::info);
    _lbl_ajuda->setWordWrap(true);
    _lbl_ajuda->setFixedWidth(m.entry_width);
    // Box layouts ask a wrapped label for its height at its natural width.
    _lbl_ajuda->setFixedHeight(_lbl_ajuda->heightForWidth(m.entry_width));
    _lbl_ajuda->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _lbl_ajuda->hide();
    // Lined up with the entry's left edge.
    cab->setFixedWidth(m.entry_width);
    coluna_->addWidget(cab, 0, Qt::AlignHCenter);
    coluna_->addSpacing(6);
}

void TelaLogin::_montar_campo_senha(int sh)
{
    _entry_frame = new QFrame(_card);
    _entry_frame->setObjectName(QStringLiteral("entry_frame"));
    auto* le = new QHBoxLayout(_entry_frame);
    le->setContentsMargins(8, 0, 4, 0);
    le->setSpacing(0);
    entry_senha = new QLineEdit(_entry_frame);
    entry_senha->setObjectName(QStringLiteral("entry_senha"));
    entry_senha->setFixedSize(m.entry_width - m.btn_height, m.btn_height);
    entry_senha->setFont(estilo::fonte(m.font_label));
    entry_senha->setEchoMode(QLineEdit::Password);
    entry_senha->setPlaceholderText(tq("login.placeholder"));
    entry_senha->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}"
                                              "QLineEdit:disabled{color:%2;}")
                                   .arg(css(cor::texto_forte), css(cor::texto_apagado)));
    _btn_olho = estilo::botao_texto(_entry_frame, QStringLiteral("\U0001F441"), std::max(16, sh / 55),
                                    cor::texto_secundario, false, false);
    _btn_olho->setObjectName(QStringLiteral("btn_olho"));
    _btn_olho->setFixedSize(m.btn_height, m.btn_height);
    le->addWidget(entry_senha);
    le->addWidget(_btn_olho);
    _pintar_borda(_cor_borda_normal);
    coluna_->addWidget(_entry_frame, 0, Qt::AlignHCenter);
}

QWidget* TelaLogin::_montar_erro()
{
    lbl_erro = estilo::rotulo(_card, tq("login.erro"), m.font_label, base::cores::cor("ERRO"));
    lbl_erro->setObjectName(QStringLiteral("lbl_erro"));
    lbl_erro->setWordWrap(true);
    lbl_erro->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* erro_h = com_gap(_card, lbl_erro, 8);
    erro_h->setObjectName(QStringLiteral("erro_h"));
    return erro_h;
}

void TelaLogin::_montar_botoes(const CoresPerfil& cores, int sh)
{
    auto* botoes = new QWidget(_card);
    botoes->setAttribute(Qt::WA_TranslucentBackground);
    auto* lbt = new QHBoxLayout(botoes);
    lbt->setContentsMargins(0, 0, 0, 0);
    lbt->setSpacing(16);
    estilo::Botao bc;
    bc.largura = m.btn_width;
    bc.altura = m.btn_height;
    bc.fonte_px = m.font_botao;
    bc.raio = m.raio;
    _btn_cancelar = estilo::botao(botoes, tq("comum.cancelar"), bc);
    _btn_cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    _cor_btn_glow = cores.glow;
    _cor_btn_hover = cores.hover;
    _btn_confirmar = new QPushButton(tq("comum.confirmar"), botoes);
    _btn_confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    _btn_confirmar->setCursor(Qt::PointingHandCursor);
    _btn_confirmar->setFont(estilo::fonte(m.font_botao, true));
    _btn_confirmar->setFixedSize(m.btn_width, m.btn_height);
    _pintar_confirmar();
    lbt->addWidget(_btn_cancelar);
    lbt->addWidget(_btn_confirmar);
    coluna_->addSpacing(std::max(20, sh / 44));
    coluna_->addWidget(botoes, 0, Qt::AlignHCenter);
}

void TelaLogin::_montar_recuperacao(int sh)
{
    _lbl_esqueci = estilo::botao_texto(_card, tq("login.esqueci_senha"), m.fonte_pequena, cor::info, false, true);
    _lbl_esqueci->setObjectName(QStringLiteral("lbl_esqueci"));
    coluna_->addWidget(com_gap(_card, _lbl_esqueci, std::max(10, sh / 80)));
    _box_recup = new QFrame(_card);
    _box_recup->setObjectName(QStringLiteral("box_recup"));
    estilo::borda_quadro(_box_recup, cor::fundo_item, 12, 0, "transparent");
    box_layout_ = new QVBoxLayout(_box_recup);
    box_layout_->setContentsMargins(0, 0, 0, 0);
    box_layout_->setSpacing(0);
    auto* box_h = com_gap(_card, _box_recup, 12, {});
    box_h->setObjectName(QStringLiteral("box_h"));
    coluna_->addWidget(box_h);
    box_h->hide();
    _recup_font = m.font_label;
    _recup_btn_h = m.btn_height;
    connect(_lbl_esqueci, &QPushButton::clicked, this, [this] { _abrir_recuperacao(); });
}

// The error's place is kept, hidden, at the end of the column from the
// start, as tall as its longest text: the card (centred on the screen)
// keeps its size when an error appears, and nothing on it moves.
void TelaLogin::_reservar_lugar_do_erro(QWidget* erro_h)
{
    lbl_erro->setFixedWidth(m.entry_width);
    _reservar_erro();
    QSizePolicy reservado = erro_h->sizePolicy();
    reservado.setRetainSizeWhenHidden(true);
    erro_h->setSizePolicy(reservado);
    coluna_->addWidget(erro_h);
    erro_h->hide();
}

void TelaLogin::_ligar_sinais()
{
    connect(entry_senha, &QLineEdit::returnPressed, this, [this] { _confirmar(); });
    connect(_btn_confirmar, &QPushButton::clicked, this, [this] { _confirmar(); });
    connect(_btn_cancelar, &QPushButton::clicked, this, [this] { _cancelar(); });
    connect(_btn_olho, &QPushButton::clicked, this, [this] { _toggle_senha(); });
    connect(_btn_ajuda, &QPushButton::clicked, this, [this] { _toggle_ajuda(); });
}

void TelaLogin::_pintar_borda(const std::string& cor)
{
    cor_borda_ = cor;
    estilo::borda_quadro(_entry_frame, cor::fundo_destaque, m.raio, 1, cor);
}

void TelaLogin::_pintar_confirmar()
{
    estilo::Botao b;
    b.fonte_px = m.font_botao;
    b.negrito = true;
    b.cor = _cor_btn_glow;
    b.hover = _cor_btn_hover;
    b.raio = m.raio;
    estilo::pintar_botao(_btn_confirmar, b);
}

void TelaLogin::_reservar_erro()
{
    int alt = lbl_erro->heightForWidth(lbl_erro->width());
    for (const char* chave : {"login.erro", "login.erro_sem_verificacao", "login.erro_sem_senha"}) {
        QLabel medida(tq(chave, dados::gerenciador::campos_senhas()));
        medida.setFont(lbl_erro->font());
        medida.setWordWrap(true);
        alt = std::max(alt, medida.heightForWidth(lbl_erro->width()));
    }
    lbl_erro->setFixedHeight(alt);
}

void TelaLogin::_ao_fim_da_coluna(QWidget* w, int)
{
    QWidget* h = w->parentWidget();
    coluna_->removeWidget(h);
    coluna_->addWidget(h);
    h->show();
}

bool TelaLogin::erro_visivel() const { return lbl_erro->parentWidget()->isVisibleTo(_card); }
bool TelaLogin::ajuda_visivel() const { return _lbl_ajuda->isVisibleTo(_card); }
bool TelaLogin::recup_visivel() const { return _box_recup && _box_recup->parentWidget()->isVisibleTo(_card); }

void TelaLogin::_toggle_senha()
{
    _mostrar_senha = !_mostrar_senha;
    entry_senha->setEchoMode(_mostrar_senha ? QLineEdit::Normal : QLineEdit::Password);
}

void TelaLogin::_toggle_ajuda()
{
    if (ajuda_visivel()) {
        cab_layout_->removeWidget(_lbl_ajuda);
        _lbl_ajuda->hide();
    } else {
        cab_layout_->addSpacing(0);
        cab_layout_->addWidget(_lbl_ajuda, 0, Qt::AlignLeft);
        cab_layout_->setSpacing(4);
        _lbl_ajuda->show();
    }
}

void TelaLogin::_cancelar() { app->navegar("perfil"); }

// ---- confirmation ------------------------------------------------------------

void TelaLogin::_confirmar()
{
    const std::string p = perfil;
    const std::string senha = entry_senha->text().toStdString();
    _btn_confirmar->setEnabled(false);
    _btn_confirmar->setText(QStringLiteral("..."));
    entry_senha->setEnabled(false);

    QPointer<TelaLogin> eu(this);
    auto conferir = servicos_.conferir_senha;
    auto responsavel = servicos_.verificar_senha_responsavel;
    servicos_.lancar([eu, p, senha, conferir, responsavel] {
        bool ok = false, eh_resp = false;
        auto c = dados::gerenciador::ConferenciaSenha::errada;
        try {
            c = conferir(p, senha);
            ok = c == dados::gerenciador::ConferenciaSenha::certa;
        } catch (...) {
            ok = false;
        }
        if (!ok && (p == "professor" || p == "pesquisador")) {
            try {
                if (responsavel(senha)) ok = eh_resp = true;
            } catch (...) {
                // An unavailable record of the Responsible Professor is no match.
            }
        }
        comum::entregar(eu, [eu, ok, eh_resp, c, senha] {
            eu->senha_confirmada_ = senha;
            eu->_resultado(ok, eh_resp, c);
        });
    });
}

const char* TelaLogin::chave_da_recusa(dados::gerenciador::ConferenciaSenha c)
{
    using C = dados::gerenciador::ConferenciaSenha;
    switch (c) {
    case C::indisponivel: return "login.erro_sem_verificacao";
    case C::sem_senha: return "login.erro_sem_senha";
    case C::errada_arquivo_ilegivel: return "login.erro_arquivo_ilegivel";
    case C::sem_senha_arquivo_ilegivel: return "login.erro_sem_senha_arquivo_ilegivel";
    case C::entrada_danificada: return "login.erro_entrada_danificada";
    case C::entrada_danificada_sem_padrao: return "login.erro_entrada_danificada_sem_padrao";
    case C::certa:
    case C::errada: break;
    }
    return "login.erro";
}

void TelaLogin::_resultado(bool ok, bool eh_resp, dados::gerenciador::ConferenciaSenha conferencia)
{
    const std::string senha = std::exchange(senha_confirmada_, std::string());
    if (!ok) {
        auto campos = dados::gerenciador::campos_senhas();
        campos.push_back({"perfil", perfil});
        lbl_erro->setText(tq(chave_da_recusa(conferencia), campos));
        _reservar_erro();  // a text longer than the ones measured takes the room it needs
        _btn_confirmar->setEnabled(true);
        _btn_confirmar->setText(tq("comum.confirmar"));
        _pintar_confirmar();
        entry_senha->setEnabled(true);
        entry_senha->clear();
        _pintar_borda(base::cores::cor("ERRO"));
        comum::utils::after(this, 2000, [this] { _pintar_borda(_cor_borda_normal); });
        _ao_fim_da_coluna(lbl_erro, 8);
        entry_senha->setFocus(Qt::OtherFocusReason);
        return;
    }

    auto a = app;
    a->definir_eh_responsavel(eh_resp);
    const Json vinculo = a->vinculo().value_or(Json::object());
    std::string grupo = texto_de(vinculo, "instituicao");
    if (grupo.empty()) grupo = texto_de(vinculo, "fingerprint");
    if (!grupo.empty()) {
        const std::string fp = texto_de(vinculo, "fingerprint");
        QPointer<QWidget> janela(a->janela());
        auto setup = servicos_.setup_k1_silencioso;
        servicos_.lancar([janela, grupo, fp, setup] {
            std::string estado;
            try {
                estado = setup(grupo, fp);
            } catch (...) {
                estado = "indisponivel";
            }
            if (estado == "ok") return;
            comum::entregar(janela, [janela, estado] { _avisar_sem_k1(janela.data(), estado); });
        });
    }
    const std::string destino = perfil == "tecnico" ? "tecnico" : "experimentos";
    base::_log_arquivo("INFO", "login ok perfil=" + perfil + " \u2192 navegar(" + destino + ")");

    // Compared now, while the settings are at hand; the notice itself runs
    // on a timer of the main window, after this screen is gone.
    std::string chave;
    const std::string padrao_resp = servicos_.senha_padrao_responsavel();
    const std::string padrao_staff = servicos_.senha_padrao_staff();
    if (eh_resp && !padrao_resp.empty() && cripto::iguais_tempo_constante(senha, padrao_resp)) {
        chave = "login.senha_padrao_resp_aviso";
    } else if (dados::gerenciador::confere_com_padrao(senha, padrao_staff)) {
        // In clear, the setting is readable by every user of the machine.
        chave = padrao_staff.rfind("pbkdf2:sha256:", 0) == 0 ? "login.senha_padrao_aviso"
                                                             : "login.senha_padrao_em_claro_aviso";
    }
    QWidget* janela = a->janela();
    a->navegar(destino);
    if (!chave.empty()) {
        comum::utils::after(janela, 400, [a, chave] {
            comum::fila_avisos::enfileirar(a->janela(), [a, chave] { return avisar_senha_padrao(a, chave); });
        });
    }
}

QWidget* TelaLogin::avisar_senha_padrao(comum::AppTelas* a, const std::string& chave)
{
    const auto [sw, sh] = a->area_util();
    const auto md = medidas_aviso_padrao(sw, sh);
    auto* dlg = new estilo::Dialogo(a->janela());
    dlg->setObjectName(QStringLiteral("aviso_senha_padrao"));
    dlg->setWindowTitle(QString());
    dlg->setFixedSize(md.largura, md.altura);
    dlg->move(md.x, md.y);
    dlg->setStyleSheet(QStringLiteral("QDialog#aviso_senha_padrao{background:%1;}").arg(css(cor::fundo_cartao)));
    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(12);
    auto* lbl = estilo::rotulo(dlg, tq(chave), md.fonte, cor::texto_forte);
    lbl->setObjectName(QStringLiteral("msg"));
    lbl->setWordWrap(true);
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setFixedWidth(md.quebra);
    v->addWidget(lbl, 1, Qt::AlignHCenter);
    estilo::Botao b;
    b.largura = md.btn_w;
    b.altura = md.btn_h;
    b.fonte_px = md.fonte;
    b.negrito = true;
    b.cor = std::string(cor::seguir);
    b.hover = std::string(cor::seguir_escuro);
    b.raio = md.btn_h / 4;
    auto* ok = estilo::botao(dlg, QStringLiteral("OK"), b);
    ok->setObjectName(QStringLiteral("btn_ok"));
    v->addWidget(ok, 0, Qt::AlignHCenter);
    QPointer<estilo::Dialogo> pd(dlg);
    QObject::connect(ok, &QPushButton::clicked, dlg, [pd] {
        if (pd && pd->ao_fechar) pd->ao_fechar();
    });
    dlg->ao_fechar = [pd] {
        if (pd) {
            pd->hide();
            pd->deleteLater();
        }
    };
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    comum::utils::after(dlg, 50, [pd] {
        if (!pd) return;
        pd->activateWindow();
        pd->setFocus(Qt::OtherFocusReason);
    });
    return dlg;
}

}  // namespace veltramond::telas::login

#include "moc_tela_login.cpp"
