/*
 * Session files are made by taking a fixture's text, replacing values in it by key and writing the
 * result under the test's folder. The rest reads or drives the window: waits run the event loop
 * until a signal comes or the limit passes, list rows are read through the model, and dialogs are
 * found by object name among the window's direct children.
 */
#include "apoio_janela.h"

#include "suporte/pasta_temporaria.h"

#include <fstream>

#include <QSignalSpy>
#include <QTest>
#include <sstream>

namespace va_teste {

namespace {

std::string ler(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Replaces all that follows "chave," up to the end of its line, further commas included. A key
// that is not found leaves the text as it was.
void trocar_valor(std::string& texto, const std::string& chave, const std::string& valor)
{
    // Rows end in CRLF; the first row follows the BOM.
    size_t inicio;
    if (texto.rfind("\xEF\xBB\xBF" + chave + ",", 0) == 0) {
        // Three BOM bytes, the key and the comma: for "Participante" the value starts at 3 + 12 +
        // 1 = 16.
        inicio = 3 + chave.size() + 1;
    } else {
        const auto i = texto.find("\n" + chave + ",");
        if (i == std::string::npos) return;
        inicio = i + 1 + chave.size() + 1;
    }
    // On a last row without a line end this is npos, and replace then runs to the end of the text.
    const auto fim = texto.find_first_of("\r\n", inicio);
    texto.replace(inicio, fim - inicio, valor);
}

}  // namespace

std::filesystem::path sessao(const std::filesystem::path& pasta, const std::string& nome,
                             const std::string& participante, bool absoluta, const std::string& titulo,
                             const std::string& data)
{
    const auto base = vt_teste::pasta_fixtures() / "analisador" /
                      (absoluta ? "sessao_absoluta.csv" : "sessao_acumulada.csv");
    std::string texto = ler(base);
    trocar_valor(texto, "Participante", participante);
    if (!titulo.empty()) trocar_valor(texto, "Titulo", titulo);
    if (!data.empty()) trocar_valor(texto, "Data", data);
    const auto destino = pasta / nome;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(destino, std::ios::binary) << texto;
    return destino;
}

std::filesystem::path selado_sem_chave(const std::filesystem::path& pasta, const std::string& nome)
{
    const auto destino = pasta / nome;
    std::filesystem::copy_file(vt_teste::pasta_fixtures() / "analisador" / "selado" / "Ana_20261201_100330.csv.vtrm",
                               destino, std::filesystem::copy_options::overwrite_existing);
    return destino;
}

bool esperar_carga(analisador::janela::App& app, int limite_ms)
{
    if (!app.carregando()) return true;
    // The spy has to exist before the event loop runs again, or the signal could pass unseen.
    QSignalSpy fim(&app, &analisador::janela::App::carga_concluida);
    return fim.wait(limite_ms);
}

bool esperar_media(analisador::janela::App& app, int limite_ms)
{
    if (!app.calculando_media()) return true;
    QSignalSpy fim(&app, &analisador::janela::App::grafico_concluido);
    return fim.wait(limite_ms);
}

int linhas(const analisador::janela::ListaLinhas& lista) { return lista.model()->rowCount(); }

QString texto_linha(const analisador::janela::ListaLinhas& lista, int linha)
{
    return lista.model()->index(linha, 0).data(Qt::DisplayRole).toString();
}

QColor cor_linha(const analisador::janela::ListaLinhas& lista, int linha)
{
    return lista.model()->index(linha, 0).data(Qt::BackgroundRole).value<QColor>();
}

void clicar_linha(analisador::janela::ListaLinhas& lista, int linha)
{
    const QModelIndex i = lista.model()->index(linha, 0);
    if (lista.isVisible()) {
        // A row out of view has its rectangle outside the viewport, where the click would miss it.
        lista.scrollTo(i);
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, lista.visualRect(i).center());
    } else {
        emit lista.linha_clicada(linha);
    }
}

std::vector<Dialogo> dialogos(analisador::janela::App& app)
{
    std::vector<Dialogo> r;
    for (QDialog* d : app.findChildren<QDialog*>(QStringLiteral("dialogo"), Qt::FindDirectChildrenOnly)) {
        const auto* l = d->findChild<QLabel*>(QStringLiteral("mensagem"));
        r.push_back({d->property("tipo").toString(), l ? l->text() : QString()});
    }
    return r;
}

void fechar_dialogos(analisador::janela::App& app)
{
    // Deleted at once, not with deleteLater, so that a following search no longer finds them.
    for (QDialog* d : app.findChildren<QDialog*>(QStringLiteral("dialogo"), Qt::FindDirectChildrenOnly)) delete d;
}

}  // namespace va_teste
