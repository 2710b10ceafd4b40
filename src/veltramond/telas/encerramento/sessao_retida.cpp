/*
 * Keeps asking what to do with a session whose bytes found no place on disk.
 * pedir_lugar_para_retida builds its text from the folders that refused, then loops until
 * salvar_retido succeeds or a discard is confirmed; a closed dialog, a cancelled folder choice and
 * a failed copy lead back to the question. A counter stays raised while the loop runs, and
 * sessao_retida reads it to tell other code that a session is held.
 */
#include "telas/encerramento/sessao_retida.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "base/_base.h"
#include "base/i18n.h"
#include "base/log_arquivo.h"
#include "dados/csv_recuperacao.h"
#include "dados/pasta_csv.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {

// A count and not a flag: with one question open inside another it goes 1, 2, 1, so the inner one
// ending does not report the outer session as released.
int g_retidas = 0;  // sessions held on the stack of nested questions

// Ties the count to a scope, so a return or an exception lowers it too. Copying is deleted because
// a copied guard would lower the count without having raised it.
struct Retendo {
    Retendo() { ++g_retidas; }
    ~Retendo() { --g_retidas; }
    Retendo(const Retendo&) = delete;
    Retendo& operator=(const Retendo&) = delete;
};

std::optional<std::string> escolher(QWidget* janela, const std::string& inicial, const Costuras& c)
{
    QPointer<QWidget> jp(janela);
    std::optional<std::string> pasta;
    if (c.escolher_pasta) {
        pasta = c.escolher_pasta(inicial);
    } else {
        const QString r = telas::comum::seletor_arquivos::pasta(jp, base::i18n::tq("execucao.salvar_em_titulo"),
                                                                QString::fromStdString(inicial));
        if (!r.isEmpty()) pasta = r.toStdString();
    }
    return pasta;
}

std::string primeira_removivel()
{
    // The removable drive is only a starting folder for the picker, so a failure counts as none
    // found and the caller starts at the home folder.
    try {
        const auto r = dados::pasta_csv::drives_removiveis();
        return r.empty() ? std::string() : r.front();
    } catch (...) {
        return {};
    }
}

void avisar(QWidget* janela, const std::string& msg, bool ok, const Costuras& c)
{
    // The info seam gets good and bad news through the same call; ok matters only to the real
    // dialogs.
    if (c.info) {
        c.info(msg);
        return;
    }
    if (ok)
        comum::utils::dialogo_ok(janela, QString::fromStdString(msg));
    else
        comum::utils::dialogo_erro(janela, QString::fromStdString(msg));
}

}  // namespace

bool sessao_retida() { return g_retidas > 0; }

std::string texto_recusas(const dados::csv_sessao::CsvSalvo& r)
{
    std::string texto;
    const auto dizer = [&texto](const char* chave, const std::string& motivo, const std::string& pasta) {
        if (!texto.empty()) texto += "\n\n";
        // motivo is itself a text key, so it is translated before it goes into the sentence; pasta
        // goes in as it is.
        texto += base::i18n::t(chave, {{"motivo", base::i18n::t(motivo)}, {"pasta", pasta}});
    };
    // Each folder once: the one asked for may be the default folder, or a
    // link to the folder then used in its place.
    std::vector<const dados::csv_sessao::CsvSalvo::Recusada*> pedidas;
    // With pedidas A, A, B and pasta_recusada B, only A is kept: the second A repeats it and B
    // gets its own paragraph below. With only B in pedidas the list ends empty, and B takes the
    // sentence for the results folder.
    for (const auto& p : r.pedidas)
        if (!dados::pasta_csv::mesma_pasta(p.pasta, r.pasta_recusada) &&
            std::none_of(pedidas.begin(), pedidas.end(),
                         [&p](const auto* q) { return dados::pasta_csv::mesma_pasta(q->pasta, p.pasta); }))
            pedidas.push_back(&p);
    for (std::size_t i = 0; i < pedidas.size(); ++i)
        dizer(i == 0 ? "execucao.recusou_resultados" : "execucao.recusou_pedida", pedidas[i]->motivo,
              pedidas[i]->pasta);
    dizer(pedidas.empty() ? "execucao.recusou_resultados" : "execucao.recusou_em_uso", r.motivo, r.pasta_recusada);
    if (r.retido) dizer("execucao.recusou_recuperacao", r.motivo_recuperacao, r.pasta_recuperacao);
    return texto;
}

std::string texto_retida(const dados::csv_sessao::CsvSalvo& r)
{
    return base::i18n::t("execucao.csv_sem_lugar", {{"recusas", texto_recusas(r)}});
}

std::optional<std::string> pedir_lugar_para_retida(QWidget* janela, const dados::csv_sessao::CsvSalvo& r,
                                                   const Costuras& costuras)
{
    if (!r.retido) return std::nullopt;
    // Comes after the early return, so a call with nothing held does not raise the count.
    Retendo retendo;
    const QString msg = comum::utils::com_quebras_nas_pastas(QString::fromStdString(texto_retida(r)));
    for (;;) {
        const std::vector<comum::utils::BotaoDialogo> botoes{
            {base::i18n::tq("execucao.descartar_sessao"), "descartar", css(cor::vinho), css(cor::vinho_escuro)},
            {base::i18n::tq("execucao.recuperacao_copiar"), "copia", css(cor::acao), css(cor::acao_escura)},
        };
        const std::string escolha =
            comum::utils::_dialogo_base(janela, msg, QStringLiteral("!"), css(cor::erro), botoes);
        if (escolha == "copia") {
            const std::string inicial = primeira_removivel();
            const auto pasta = escolher(janela, inicial.empty() ? QDir::homePath().toStdString() : inicial, costuras);
            if (!pasta) continue;
            // r is const and is passed whole on every attempt, so a failed copy can be tried again
            // in another folder.
            const auto [caminho, erro] = dados::csv_sessao::salvar_retido(r, base::caminho_utf8(*pasta));
            if (erro) {
                avisar(janela,
                       base::i18n::t("execucao.retida_copia_erro",
                                     {{"motivo", base::i18n::t(dados::csv_recuperacao::motivo(erro))},
                                      {"pasta", *pasta}}),
                       false, costuras);
                continue;
            }
            const auto p = base::caminho_utf8(caminho);
            avisar(janela,
                   base::i18n::t("execucao.retida_copia_ok", {{"pasta", base::texto_caminho(p.parent_path())},
                                                              {"arquivo", base::texto_caminho(p.filename())}}),
                   true, costuras);
            return caminho;
        }
        if (escolha != "descartar") continue;  // the dialog closed: asked again
        const comum::pergunta::Mensagem descartar{.texto = base::i18n::tq("execucao.descartar_confirmar"),
                                                  .cor_glifo = cor::erro,
                                                  .nao = {"comum.nao", 0, cor::botao, cor::botao_hover},
                                                  .sim = {"execucao.descartar_sim", 0, cor::perigo,
                                                          cor::perigo_escuro}};
        // A no falls to the end of the loop and the first question comes back. A yes is logged
        // with the session's ts, and the empty result tells the caller that no copy was made.
        if (comum::pergunta::perguntar(janela, descartar)) {
            base::_log_arquivo("AVISO", "[CSV] sessao " + r.ts + " descartada pela equipe sem lugar em disco");
            return std::nullopt;
        }
    }
}

}  // namespace veltramond::telas::encerramento
