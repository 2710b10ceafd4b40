#include "telas/encerramento/encerrar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QSysInfo>

#include "base/_base.h"
#include "base/i18n.h"
#include "base/log_arquivo.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "dados/historico.h"
#include "dados/pasta_csv.h"
#include "dados/upload_sessao.h"
#include "instituicao/maquina.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/dialogo_fim.h"
#include "telas/encerramento/sessao_retida.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

using sessao::fim_sessao::EntradaSessao;

namespace {

// The session asks one thing at a time: while a question or notice of the
// ending is open, the window manager's close request (Alt+F4) or a second
// Escape brings that one forward instead of opening another.
bool pergunta_de_fechar_aberta = false;

bool caixa_do_fim_aberta(QWidget* root)
{
    if (pergunta_de_fechar_aberta) return true;
    if (root == nullptr) return false;
    for (QDialog* d : root->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible() && d->property(DialogoFim::PROPRIEDADE_CAIXA_FIM).toBool()) {
            d->raise();
            d->activateWindow();
            return true;
        }
    return false;
}

}  // namespace

Costuras& costuras_da_navegacao()
{
    static Costuras c;
    return c;
}

FimDeSessao::FimDeSessao(comum::AppTelas& app, Costuras costuras)
    : app_(app), costuras_(std::make_shared<Costuras>(std::move(costuras)))
{}

QDateTime FimDeSessao::agora() const { return costuras_->agora ? costuras_->agora() : QDateTime::currentDateTime(); }

void FimDeSessao::mostrar_erro_csv(const std::string& erro)
{
    const std::string msg = base::i18n::t("execucao.erro_salvar_csv", {{"erro", erro}});
    if (costuras_->erro) {
        costuras_->erro(msg);
        return;
    }
    comum::utils::dialogo_erro(app_.janela(), QString::fromStdString(msg));
}

void FimDeSessao::registrar_fim()
{
    const EntradaSessao& e = s_.entrada;
    const auto& m = *s_.motor;
    try {
        app_.registrar_evento("sessao_encerrada",
                              sessao::fim_sessao::evento_encerrada(m, e, QDateTime::currentDateTimeUtc()));
    } catch (...) {
    }
    if (e.pre_teste || !sessao::fim_sessao::sync_sessao_ativo()) return;
    try {
        const std::string mid = instituicao::maquina::obter_machine_id();
        const std::string host = QSysInfo::machineHostName().toStdString();
        // the record is queued before its send starts: closing the program right after loses nothing
        dados::historico::registrar(
            sessao::fim_sessao::historico_da_sessao(m, e, mid, host, QDateTime::currentDateTimeUtc()));
    } catch (...) {
    }
}

void FimDeSessao::fechar_programa()
{
    // A held session's question is open: it decides first.
    if (sessao_retida()) {
        base::_log_arquivo("AVISO", "[CSV] fechamento adiado: sessao sem lugar em disco aguardando a equipe");
        return;
    }
    QWidget* j = app_.janela();
    if (costuras_->fechar_programa) {
        costuras_->fechar_programa(j);
        return;
    }
    // The main window's own ending (it sends its closing event once).
    if (j && QMetaObject::invokeMethod(j, "destroy")) return;
    QCoreApplication::quit();
}

CsvSalvo FimDeSessao::salvar_csv()
{
    const QDateTime quando = agora();
    auto& m = *s_.motor;
    m.preparar_gravacao();
    const dados::csv_sessao::DadosSessaoCsv d = sessao::fim_sessao::dados_do_motor(m, s_.entrada);
    const std::string pasta = costuras_->pasta_resultados ? costuras_->pasta_resultados()
                                                          : dados::pasta_csv::resolver();
    CsvSalvo r = dados::csv_sessao::salvar_csv_ou_recuperar(d, base::caminho_utf8(pasta), quando);
    // The folder in use is not the one asked for, which refused at this run's first look.
    const auto recusas = costuras_->pasta_resultados ? std::vector<dados::pasta_csv::Recusa>()
                                                     : dados::pasta_csv::recusadas();
    if (r.retido || r.em_recuperacao) {
        // The ones asked for are named first, before the folder that then refused too.
        for (const auto& recusa : recusas)
            if (!dados::pasta_csv::mesma_pasta(recusa.pasta, r.pasta_recusada))
                r.pedidas.push_back({recusa.pasta, dados::csv_recuperacao::motivo(recusa.erro)});
        if (r.retido) return r;  // held: the caller asks where it goes
    } else if (!recusas.empty()) {
        r.fora_da_pasta_pedida = true;
        r.motivo = dados::csv_recuperacao::motivo(recusas.front().erro);
        r.pasta_recusada = recusas.front().pasta;
    }
    app_.definir_csv_caminho(r.caminho);
    if (!s_.entrada.pre_teste) disparar_upload_csv(r.caminho, r.ts);
    return r;
}

void FimDeSessao::disparar_upload_csv(const std::string& caminho, const std::string& ts)
{
    if (!sessao::fim_sessao::sync_sessao_ativo()) {
        dados::upload_sessao::marcar_desligado();
        return;
    }
    const EntradaSessao& e = s_.entrada;
    std::string inst;
    if (e.vinculo.is_object() && e.vinculo.contains("instituicao") && e.vinculo["instituicao"].is_string())
        inst = e.vinculo["instituicao"].get<std::string>();
    dados::upload_sessao::iniciar(app_.janela(), caminho, inst, e.nome_part.value_or(std::string()),
                                  dados::csv_sessao::nome_remoto(e.exp, ts));
}

void FimDeSessao::voltar_apos_pre_teste()
{
    const std::string origem = s_.origem_pre_teste.empty() ? "experimentos" : s_.origem_pre_teste;
    Json kwargs = Json::object();
    if (origem == "editor") {
        kwargs["experimento"] = app_.experimento().value_or(Json(nullptr));
    }
    app_.navegar(origem, kwargs);
}

// The results folder refused the file and it went to the recovery folder:
// say why, say where it is, and offer a copy elsewhere (a USB stick) until
// the person has one or closes the dialog.
void FimDeSessao::mostrar_recuperado(const CsvSalvo& r)
{
    const auto arquivo = base::caminho_utf8(r.caminho);
    const std::string msg =
        base::i18n::t(r.em_recuperacao ? "execucao.csv_em_recuperacao" : "execucao.csv_fora_da_pasta",
                      {{"motivo", base::i18n::t(r.motivo)},
                       {"pasta_resultados", r.pasta_recusada},
                       {"recusas", texto_recusas(r)},
                       {"pasta", base::texto_caminho(arquivo.parent_path())},
                       {"arquivo", base::texto_caminho(arquivo.filename())}});
    QPointer<QWidget> jp(app_.janela());
    const std::shared_ptr<const Costuras> c = costuras_;
    for (;;) {
        std::string escolha;
        if (c->recuperacao) {
            escolha = c->recuperacao(msg);
        } else {
            const std::vector<comum::utils::BotaoDialogo> botoes{
                {base::i18n::tq("execucao.recuperacao_copiar"), "copia", css(cor::acao), css(cor::acao_escura)},
                {QStringLiteral("OK"), "ok", css(cor::vinho), css(cor::vinho_escuro)},
            };
            escolha = comum::utils::_dialogo_base(jp, comum::utils::com_quebras_nas_pastas(QString::fromStdString(msg)),
                                                  QStringLiteral("!"), css(cor::aviso_marca), botoes);
        }
        if (escolha != "copia") return;
        const auto removiveis = drives_removiveis();
        const auto pasta =
            escolher_e_copiar(jp, jp, r.caminho, pasta_inicial_da_copia(r.caminho, removiveis), false, *c);
        if (!pasta) continue;
        const std::string ok =
            base::i18n::t(r.em_recuperacao ? "execucao.recuperacao_copia_ok" : "execucao.fora_copia_ok",
                          {{"pasta", *pasta}, {"recuperacao", base::texto_caminho(arquivo.parent_path())}});
        if (c->info)
            c->info(ok);
        else
            comum::utils::dialogo_ok(jp, QString::fromStdString(ok));
        return;
    }
}

// The file is whole in the folder used in place of the one asked for. The
// notice is kept for the next start until the person has seen it: a signal
// ends the program without it (the file is safe), and a signal that comes
// while it is open leaves it unseen.
void FimDeSessao::avisar_fora_da_pasta(const CsvSalvo& r)
{
    const dados::avisos_adiados::PastaRecusada aviso{r.ts, r.motivo, r.pasta_recusada,
                                                     base::texto_caminho(base::caminho_utf8(r.caminho).parent_path())};
    dados::avisos_adiados::guardar(aviso);
    if (por_sinal_) return;
    mostrar_recuperado(r);
    if (!por_sinal_) dados::avisos_adiados::esquecer(aviso.id);
}

// Away from the folder asked for, the notice above; in the recovery folder,
// the dialog above (not when a signal ends the program: the file is safe and
// the next start lists it); when no folder took it, the question of where it
// goes, which holds the session until it is somewhere or discarded.
void FimDeSessao::salvar_e_avisar()
{
    try {
        const CsvSalvo r = salvar_csv();
        if (r.retido) {
            if (const auto copia = pedir_lugar_para_retida(app_.janela(), r, *costuras_)) {
                app_.definir_csv_caminho(*copia);
                if (!s_.entrada.pre_teste) disparar_upload_csv(*copia, r.ts);
            }
            return;
        }
        if (r.fora_da_pasta_pedida) {
            avisar_fora_da_pasta(r);
        } else if (r.em_recuperacao && !por_sinal_) {
            mostrar_recuperado(r);
        }
    } catch (const std::exception&) {
        mostrar_erro_csv(base::i18n::t("execucao.motivo_outro"));
    }
}

void FimDeSessao::perguntar_salvar_csv(const execucao::SessaoEncerrada& s, std::function<void(bool)> resposta)
{
    tomar(s);
    if (por_sinal_) {
        resposta(true);  // nobody is there to answer: the file is kept
        return;
    }
    if (costuras_->resposta_pre_teste) {
        if (const auto r = costuras_->resposta_pre_teste()) {
            resposta(*r);
            return;
        }
    }
    const int sh = app_.sh(), sw = app_.sw();
    QWidget* root = s_.tela ? s_.tela->window() : app_.janela();
    const int btn_w = std::max(130, sh / 7);
    const int folga = std::max(16, sh / 40);
    const comum::pergunta::Pergunta p{
        .nome = QStringLiteral("dlg_pre_teste"),
        .largura = std::max(420, sw / 4),
        .altura = std::max(180, sh / 6),
        .sw = sw,
        .sh = sh,
        .margens = QMargins(0, std::max(20, sh / 38), 0, 0),
        .titulo = {.chave = "encerramento.pre_teste", .fonte = std::max(16, sh / 48), .negrito = true},
        .linha = {.chave = "encerramento.salvar_csv_pergunta", .fonte = std::max(13, sh / 62), .cor = cor::texto_mudo},
        .entre = 4,
        .folga = folga,
        .folga_baixo = folga,
        .fonte_botao = std::max(13, sh / 62),
        .altura_botao = std::max(36, sh / 24),
        .nao = {"comum.nao", btn_w, cor::botao, cor::botao_hover},
        .sim = {"comum.sim", btn_w, cor::acao, cor::acao_escura}};
    QPointer<QWidget> root_p(root);
    comum::pergunta::mostrar(new DialogoFim(root), p, [root_p, resposta = std::move(resposta)](bool r) {
        if (root_p) retomar_teclado(root_p);
        resposta(r);
    });
}

void FimDeSessao::encerrada(const execucao::SessaoEncerrada& s)
{
    tomar(s);
    registrar_fim();
    if (s_.entrada.pre_teste) {
        QPointer<QWidget> tp = s_.tela;
        perguntar_salvar_csv(s_, [this, tp](bool sim) {
            if (!tp) return;
            if (sim) salvar_e_avisar();
            if (tp && por_sinal_) {
                fechar_programa();
                return;
            }
            if (tp) voltar_apos_pre_teste();
        });
        return;
    }
    salvar_e_avisar();
    if (fechar_apos_salvar_) {
        fechar_programa();
        return;
    }
    app_.navegar("encerramento", Json::object());
}

void FimDeSessao::pedido_de_fechar(const execucao::SessaoEncerrada& s, bool fechar_app)
{
    tomar(s);
    sessao::MotorSessao* m = s_.motor;
    if (m->encerrado()) {
        if (fechar_app) fechar_programa();
        return;
    }
    const std::string modo = app_.modo_atual();
    QWidget* j = app_.janela();
    if (caixa_do_fim_aberta(j)) return;
    const QString msg = base::i18n::tq("execucao.encerrar_confirm_titulo") + QStringLiteral("\n\n") +
                        base::i18n::tq("execucao.encerrar_confirm_msg");
    QPointer<QWidget> tp = s_.tela;
    const std::shared_ptr<const Costuras> c = costuras_;
    bool sim = false;
    {
        struct Aberta {
            Aberta() { pergunta_de_fechar_aberta = true; }
            ~Aberta() { pergunta_de_fechar_aberta = false; }
        } aberta;
        if (c->confirmar_fechar) {
            sim = c->confirmar_fechar().value_or(false);
        } else {
            sim = comum::utils::dialogo_sim_nao(j, msg);  // the session's timers keep running meanwhile
        }
    }
    if (modo != "tela_cheia") retomar_teclado(j);
    // The screen (and this ending with it) may have gone while the question was open.
    if (!sim || !tp) return;
    fechar_apos_salvar_ = fechar_app;
    // After an ending that came while the question was open this only stops the timers.
    m->encerrar_agora();
}

void FimDeSessao::sinal(const execucao::SessaoEncerrada& s)
{
    tomar(s);
    por_sinal_ = true;
    auto& m = *s_.motor;
    if (m.encerrado()) {
        // The ending already ran (its question may be open): only the program's end.
        fechar_programa();
        return;
    }
    fechar_apos_salvar_ = true;
    m.encerrar_agora();
}

void FimDeSessao::escape(const execucao::SessaoEncerrada& s)
{
    tomar(s);
    if (s_.motor->encerrado()) return;
    if (caixa_do_fim_aberta(app_.janela())) return;
    const int sh = app_.sh(), sw = app_.sw();
    QWidget* root = app_.janela();
    const int folga = std::max(20, sh / 35);
    const comum::pergunta::Pergunta p{
        .nome = QStringLiteral("dlg_esc"),
        .largura = std::max(480, sw / 4),
        .altura = std::max(220, sh / 5),
        .sw = sw,
        .sh = sh,
        .margens = QMargins(0, std::max(24, sh / 30), 0, 0),
        .titulo = {.chave = "execucao.confirmar_encerrar", .fonte = std::max(20, sh / 38), .negrito = true},
        .linha = {.chave = "execucao.progresso_salvo", .fonte = std::max(14, sh / 60), .cor = cor::texto_mudo},
        .entre = 8,
        .folga = folga,
        .folga_baixo = folga,
        .fonte_botao = std::max(14, sh / 55),
        .altura_botao = std::max(44, sh / 20),
        .nao = {"execucao.continuar_exp", std::max(210, sh / 5), cor::sucesso, cor::sucesso_escuro},
        .sim = {"execucao.encerrar_btn", std::max(160, sh / 6), cor::perigo, cor::perigo_escuro}};
    QPointer<QWidget> root_p(root);
    QPointer<QWidget> tp = s_.tela;
    comum::pergunta::mostrar(new DialogoFim(root), p, [this, root_p, tp](bool encerrar) {
        if (root_p) retomar_teclado(root_p);
        if (!encerrar || !tp) return;
        s_.motor->cancelar_timers();
        encerrar_apos_escape(s_);
    });
}

void FimDeSessao::encerrar_apos_escape(const execucao::SessaoEncerrada& s)
{
    tomar(s);
    // The timers stop; the file is written here, not through the engine's view.
    if (!s_.motor->encerrar_agora(sessao::Seguimento::pelo_chamador)) return;
    registrar_fim();
    if (s_.entrada.pre_teste) {
        QPointer<QWidget> tp = s_.tela;
        perguntar_salvar_csv(s_, [this, tp](bool sim) {
            if (!tp) return;
            if (sim)
                salvar_e_mostrar(s_);
            else
                voltar_apos_pre_teste();
        });
        return;
    }
    salvar_e_mostrar(s_);
}

}  // namespace veltramond::telas::encerramento
