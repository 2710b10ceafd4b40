// The picture gallery's writes: new sub-folder, import, move, trash, restore
// and deletion for good. None replaces an existing file; move and trash
// re-read the usage map first and refuse when it cannot be read.
#include <QFileDialog>
#include <QPushButton>

#include "telas/galerias/modulo.h"
#include "telas/galerias/caminhos_utf8.h"
#include "telas/galerias/dialogos.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/importacao.h"
#include "telas/galerias/importar_imagens.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "base/texto_erro.h"

namespace veltramond::telas::galerias {

using base::i18n::tq;

namespace {
std::string nome_de(const std::string& c) { return u8(p8(c).filename()); }
}  // namespace

// Reads the usage map afresh and stores it as the panel's own, so `_info_uso` and `_eh_protegida`
// answer from the new state afterwards. When the read fails, the old map stays and the change is
// refused. A pointer got from `_info_uso` before this call must not be used after it, because the
// map it was looked up in is replaced.
bool GaleriaEstimulos::_uso_atual_permite(const std::string& caminho)
{
    auto mapa = ler_uso();
    if (!mapa) {
        comum::utils::dialogo_erro(this, tq("galerias.uso_ilegivel"));
        return false;
    }
    // Stored before the check: both the protection test and the notice it may open read
    // `_uso_figuras`.
    _uso_figuras = std::move(mapa);
    if (_eh_protegida(caminho)) {
        _dialogo_protegida(caminho);
        return false;
    }
    return true;
}

bool GaleriaEstimulos::_criar_subpasta(const std::string& digitado)
{
    const auto nome = nome_simples(digitado);
    // A name that `nome_simples` turns down ends here with no dialog; the caller only gets false.
    if (!nome) return false;
    std::error_code ec;
    // A folder that already exists is no error here, so typing the name of an existing sub-folder
    // simply opens it.
    fs::create_directories(PASTA_FIGURAS() / p8(*nome), ec);
    if (ec) {
        const std::string texto = base::texto_do_erro(ec, log_gal(), "subpasta nao criada: " + *nome);
        comum::utils::dialogo_erro(this, tq("galerias.falha_pasta", {{"nome", *nome}, {"erro", texto}}));
        return false;
    }
    // The panel switches only once the folder exists; after a failure it stays on the folder shown
    // before.
    _subpasta_atual = *nome;
    _atualizar_galeria();
    return true;
}

void GaleriaEstimulos::_nova_subpasta()
{
    if (_somente_leitura_pasta()) return;
    std::optional<std::string> r;
    _dialogo([&] { r = pedir_nome(this, tq("editor.nova_subpasta"), tq("editor.nova_subpasta_msg")); });
    if (r) _criar_subpasta(*r);
}

void GaleriaEstimulos::_mover_figura(const std::string& caminho)
{
    if (_somente_leitura_pasta()) return;
    if (!_uso_atual_permite(caminho)) return;
    const std::string nome = nome_de(caminho);
    // Locked pictures were refused above, so the names here belong to experiments that use the
    // picture without locking it: the move is allowed, but only after a yes.
    if (const auto* uso = _info_uso(caminho); uso && !uso->nomes.empty()) {
        if (!comum::utils::dialogo_sim_nao(this, tq("editor.mover_fig_em_uso",
                                                    {{"nome", nome}, {"exps", lista_marcada(uso->nomes)}})))
            return;
    }
    // Pairs of shown label and sub-folder name, with an empty name for the pool's root. Viewing
    // "a" beside "b" offers "b" and the root; viewing the root with no other sub-folder offers
    // nothing and ends in the notice.
    std::vector<std::pair<QString, std::string>> destinos;
    for (const auto& s : _listar_subpastas())
        if (s != _subpasta_atual) destinos.emplace_back(QString::fromStdString(s), s);
    if (!_subpasta_atual.empty()) destinos.emplace_back(tq("galerias.raiz_mover"), std::string());
    if (destinos.empty()) {
        comum::utils::dialogo_info(this, tq("editor.mover_sem_destino"));
        return;
    }
    // No value means the dialog was cancelled, while an empty string is a real choice, the root.
    // Testing for an empty string instead would lose moves to the root.
    std::optional<std::string> escolha;
    _dialogo([&] { escolha = escolher_destino(this, destinos); });
    if (escolha) _fazer_mover(caminho, *escolha);
}

bool GaleriaEstimulos::_fazer_mover(const std::string& caminho, const std::string& destino_sub)
{
    // The lock may have been set while the dialog was open.
    if (!_uso_atual_permite(caminho)) return false;
    const fs::path pasta = destino_sub.empty() ? PASTA_FIGURAS() : PASTA_FIGURAS() / p8(destino_sub);
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // `erro` holds the folder's failure or, when the folder is there, whatever the move below
    // reports; the move is skipped after a folder failure, so one message serves both cases.
    std::string erro = ec ? base::texto_do_erro(ec, log_gal(), "pasta nao criada: " + u8(pasta)) : std::string();
    std::optional<fs::path> novo;
    if (!ec) novo = mover_para_pasta(p8(caminho), pasta, RegraNome::numerada, &erro);
    if (!novo) {
        _log_gal("mover falhou: " + caminho + " \xE2\x80\x94 " + erro);
        comum::utils::dialogo_erro(this, tq("galerias.falha_mover", {{"nome", nome_de(caminho)}, {"erro", erro}}));
        return false;
    }
    // The new path takes the old one's place, so the choice keeps its order: with A, B, C chosen,
    // moving B leaves it second.
    for (auto& e : _estimulos)
        if (e == caminho) {
            e = u8(*novo);
            break;
        }
    // The strip's pictures are keyed by path, and nothing will ask for the old path's entry after
    // the move.
    _img_refs_small.erase(caminho);
    _atualizar_galeria();
    return true;
}

void GaleriaEstimulos::_excluir_figura(const std::string& caminho)
{
    if (_somente_leitura_pasta()) return;
    if (!_uso_atual_permite(caminho)) return;
    const std::string nome = nome_de(caminho);
    // Points into the map that the check above has just stored, and is good only until the next
    // check.
    const auto* uso = _info_uso(caminho);
    QString msg;
    if (uso && !uso->nomes.empty())
        msg = tq("editor.excluir_fig_em_uso", {{"nome", nome}, {"exps", lista_marcada(uso->nomes)}});
    else
        msg = tq("editor.excluir_fig_msg", {{"nome", nome}});
    if (!comum::utils::dialogo_sim_nao(this, msg)) return;
    // A lock may have been set while the question was open. This second read also replaces the map
    // behind `uso`, which is why the message was built before it.
    if (!_uso_atual_permite(caminho)) return;
    const fs::path lixeira = PASTA_FIGURAS() / p8(std::string(LIXEIRA_FIGURAS));
    std::error_code ec;
    fs::create_directories(lixeira, ec);
    std::string erro = ec ? base::texto_do_erro(ec, log_gal(), "lixeira nao criada") : std::string();
    std::optional<fs::path> novo;
    if (!ec) novo = mover_para_pasta(p8(caminho), lixeira, RegraNome::carimbada, &erro);
    if (!novo) {
        _log_gal("lixeira falhou: " + caminho + " \xE2\x80\x94 " + erro);
        comum::utils::dialogo_erro(this, tq("galerias.falha_mover", {{"nome", nome}, {"erro", erro}}));
        return;
    }
    // A trashed picture leaves the choice and the later ones move up: with A, B, C chosen,
    // trashing B makes C the second.
    if (const auto it = std::find(_estimulos.begin(), _estimulos.end(), caminho); it != _estimulos.end())
        _estimulos.erase(it);
    _img_refs_small.erase(caminho);
    _atualizar_galeria();
}

// Brings the picture back to the pool's root, whichever sub-folder it was trashed from. It does
// not rejoin the choice it was dropped from when trashed.
void GaleriaEstimulos::_restaurar_figura(const std::string& caminho)
{
    std::string erro;
    const auto novo = mover_para_pasta(p8(caminho), PASTA_FIGURAS(), RegraNome::carimbada, &erro);
    if (!novo) {
        _log_gal("restaurar falhou: " + caminho + " \xE2\x80\x94 " + erro);
        comum::utils::dialogo_erro(this, tq("galerias.falha_mover", {{"nome", nome_de(caminho)}, {"erro", erro}}));
        return;
    }
    _img_refs_small.erase(caminho);
    _atualizar_galeria();
}

void GaleriaEstimulos::_excluir_permanente(const std::string& caminho)
{
    const std::string nome = nome_de(caminho);
    if (!comum::utils::dialogo_sim_nao(this, tq("editor.excluir_perm_msg", {{"nome", nome}}))) return;
    std::error_code ec;
    // `fs::remove` returns false without an error when the file is already gone; that case is
    // turned into an error so the user is told.
    if (!fs::remove(p8(caminho), ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
        comum::utils::dialogo_erro(
            this, tq("galerias.falha_excluir",
                     {{"nome", nome}, {"erro", base::texto_do_erro(ec, log_gal(), "figura nao apagada: " + nome)}}));
    // Runs after a failure too: the view is rebuilt from the folder's present contents, so a file
    // that had already vanished also leaves the screen.
    _img_refs_small.erase(caminho);
    _atualizar_galeria();
}

void GaleriaEstimulos::_importar()
{
    if (_somente_leitura_pasta()) return;
    const auto escolha = escolher_origem_importacao(this, _sh);
    if (escolha == OrigemImportacao::arquivos)
        _importar_arquivos();
    else if (escolha == OrigemImportacao::pasta)
        _importar_pasta();
}

void GaleriaEstimulos::_importar_arquivos()
{
    QStringList lista;
    _dialogo([&] { lista = escolher_arquivos_imagens(this); });
    std::vector<std::string> arquivos;
    for (const auto& q : lista) arquivos.push_back(q.toStdString());
    // A cancelled dialog gives an empty list, and then no import starts.
    if (!arquivos.empty()) _converter_e_importar(arquivos);
}

void GaleriaEstimulos::_importar_pasta()
{
    QString pasta;
    _dialogo([&] { pasta = escolher_pasta_imagens(this); });
    if (pasta.isEmpty()) return;
    std::vector<std::string> arquivos;
    for (const auto& p : imagens_da_pasta(p8(pasta.toStdString()))) arquivos.push_back(u8(p));
    // A folder in which no pictures are found ends here without a message.
    if (!arquivos.empty()) _converter_e_importar(arquivos);
}

void GaleriaEstimulos::_converter_e_importar(const std::vector<std::string>& arquivos)
{
    // Never into the trash: imported pictures shown among trashed ones would
    // look deleted. While the trash is shown they go to the pool's root.
    if (_subpasta_atual == LIXEIRA_FIGURAS) _subpasta_atual.clear();
    std::vector<fs::path> origens;
    for (const auto& a : arquivos) origens.push_back(p8(a));
    _importando = true;
    // The target folder is worked out at this point, after the trash has been ruled out above.
    importar_com_progresso(this, std::move(origens), _pasta_atual(), _IMPORT_TARGET_W, _IMPORT_TARGET_H,
                           [this](const ResumoImportacao& r) {
                               // The flag drops first, so the rebuild, the summary and the hook
                               // all see the import as over. The grid is rebuilt before the
                               // summary opens, so the new pictures are already listed behind it.
                               _importando = false;
                               _atualizar_galeria();
                               mostrar_resumo_importacao(this, r);
                               if (_ao_fim_importacao) _ao_fim_importacao(r);
                           });
}

}  // namespace veltramond::telas::galerias
