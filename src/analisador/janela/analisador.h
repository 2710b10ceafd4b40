#pragma once

// VeltramondAnalisador's one window: data source, filters, the participant
// and averaging lists, the chart buttons, the chart with its toolbar, the
// colour profile, the footers and the update banner.

#include "janela/atualizacao.h"
#include "janela/filtros.h"
#include "janela/graficos_janela.h"
#include "janela/idiomas.h"
#include "janela/leitura.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QCustomPlot;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace analisador::janela {

class ListaLinhas;
class ToolbarPT;
class RotuloElidido;

// The profile keys and their menu labels, in menu order.
const std::vector<std::pair<std::string, std::string>>& _ROTULOS_PERFIL();
std::string perfil_por_rotulo(const std::string& rotulo);

class App : public QMainWindow {
    Q_OBJECT
public:
    explicit App(std::string pasta_csv_padrao = {}, std::string perfil_padrao = "padrao");
    ~App() override;

    // Seams for the file dialogs (tests answer them).
    std::function<QStringList()> escolher_arquivos;
    std::function<QString()> escolher_nome_salvar;
    // The folder the file dialogs open in: the last one chosen in them this
    // run, else the results folder, else the home folder; for a save, only a
    // folder this user can write to (the program's own folder, where the
    // process starts, is read-only once installed).
    QString pasta_dos_dialogos(bool para_gravar) const;
    QString _ultima_pasta_dos_dialogos;
    // How a load and the average charts read one file (tests hold a read back).
    janela::Leitor _ler_arquivo = janela::ler_sessao;
    // Backend settings and this program's version (build settings; tests
    // point them at a local stand-in).
    janela::ConfigBackend config_backend;
    std::string VERSION;

    // Messages
    void _dialogo(const QString& tipo, const QString& mensagem);

    // Loading files
    void _usar_pasta_padrao();
    void _selecionar_arquivos();
    // The folder is listed on the load's worker as well: a folder of
    // thousands of files costs the window nothing before the load starts.
    // A folder that cannot be opened or holds no session file leaves the
    // lists as they were and says so; carga_concluida follows all the same.
    void _carregar_pasta(const std::string& pasta);
    // How a folder is listed (tests hold a listing back).
    std::function<std::optional<std::vector<std::string>>(const std::string&)> _listar_pasta = janela::listar_sessoes;
    // Starts the load on a worker and returns; the window goes on answering,
    // the status line counts the files read, and carga_concluida follows
    // once the lists show the new files. A new load or the available list's
    // "Limpar" ends a load still running.
    void _carregar_lista(const std::vector<std::string>& caminhos, const std::string& pasta = {});
    bool carregando() const { return _carregando; }

    // Lists and filters
    void _aplicar_filtros();
    void _renderizar_disp();
    void _renderizar_media();
    void _selecionar(const std::string& caminho);
    void _adicionar_a_media();
    void _remover_da_media(const std::string& nome, const std::string& caminho);
    void _limpar_disponiveis();
    void _limpar_media();

    // Charts
    std::optional<core::DadosParticipante> _csv_sel();
    void _plotar(const janela::Construtor& func, const janela::DadosGrafico& args, const janela::OpcoesGrafico& kwargs);
    // Runs the handler of that name (_grafico_individual, _grafico_lag_media, ...).
    // An averaged chart reads its files on a worker and returns at once: the
    // chart's status line counts the files read, the window goes on
    // answering, and grafico_concluido follows once it is drawn (or refused).
    // Any later chart request, or the averaging list's "Limpar", ends one
    // still running.
    void disparar_grafico(const std::string& manipulador);
    bool calculando_media() const { return _calculando_media; }
    static const std::vector<janela::BotaoGrafico>& BOTOES_INDIVIDUAL();
    static const std::vector<janela::BotaoGrafico>& BOTOES_MEDIA();
    std::string modo_freq() const;

    // Saving the chart
    void _salvar();

    // Profile
    void _ao_trocar_perfil(const std::string& rotulo);
    static void _gravar_perfil_registry(const std::string& perfil);

    // Updates
    void _checar_update_bg();
    void _mostrar_banner_update(const std::string& versao_nova);
    void _iniciar_download_instalador();

    // Fields shared by the sections.
    std::string _pasta_padrao;
    std::string _sel_caminho;
    std::vector<janela::RegistroArquivo> _todos_csvs;
    std::vector<janela::EntradaLista> _disponiveis;
    std::vector<janela::EntradaLista> _para_media;
    std::string _perfil_cor;
    struct UltimoGrafico {
        janela::Construtor func;
        janela::DadosGrafico args;
        janela::OpcoesGrafico kwargs;
    };
    std::optional<UltimoGrafico> _ultimo_grafico;
    std::set<std::string> _avisados_absoluta;
    // The chart's status line: files of the last chart that were cut short,
    // or refused and why. Filled by _csv_sel and an average's
    // end, shown once the chart is drawn (or at once when no chart came of
    // it); while an average is read the line counts its files instead.
    QStringList _notas_leitura;
    void _mostrar_estado_grafico();

    QCustomPlot* _fig = nullptr;  // the figure is the canvas's own plot
    QCustomPlot* _canvas = nullptr;
    janela::ToolbarPT* _toolbar = nullptr;
    janela::RotuloElidido* _lbl_estado_grafico = nullptr;
    janela::RotuloElidido* lbl_pasta = nullptr;
    QComboBox* _combo_exp = nullptr;
    QLineEdit* _entry_part = nullptr;
    QLineEdit* _entry_data_ini = nullptr;
    QLineEdit* _entry_data_fim = nullptr;
    janela::ListaLinhas* lista_disp = nullptr;
    janela::ListaLinhas* lista_media = nullptr;
    QComboBox* _menu_perfil = nullptr;
    QPushButton* _btn_download = nullptr;
    QLabel* _lbl_download_prog = nullptr;
    QFrame* _banner_update = nullptr;
    QLabel* _lbl_banner_update = nullptr;
    bool _baixando = false;

signals:
    void carga_concluida();
    void grafico_concluido();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void _montar_ui();
    void _montar_marca(QVBoxLayout* pai);
    void _montar_rodape(QVBoxLayout* pai);
    void _montar_fonte_dados(QVBoxLayout* pai);
    void _montar_filtros(QVBoxLayout* pai);
    void _montar_modo_freq(QVBoxLayout* pai);
    void _montar_perfil_cor(QVBoxLayout* pai);
    void _montar_rodape_esq(QVBoxLayout* pai);
    void _montar_lista_disponiveis(QVBoxLayout* pai);
    void _montar_acoes_individual(QVBoxLayout* pai);
    void _montar_lista_media(QVBoxLayout* pai);
    void _montar_acoes_media(QVBoxLayout* pai);
    janela::ListaLinhas* _montar_lista(QVBoxLayout* pai, const QString& cabecalho, int altura, void (App::*limpar)(),
                                       janela::ListaLinhas* lista);
    void _parar_carga();
    // The load's worker: the listing of `pasta` when `caminhos` is empty, then the reads.
    void _iniciar_carga(std::vector<std::string> caminhos, const std::string& pasta, bool listar);
    void _pasta_sem_sessoes(std::uint64_t geracao, const std::string& pasta, bool abriu);
    // Files a load got no record from, a sealed one aside: how many, and the first with its reason.
    using NaoLidos = std::vector<janela::NaoLidosPorMotivo>;
    void _concluir_carga(std::uint64_t geracao, std::vector<janela::RegistroArquivo> registros,
                         const std::vector<std::string>& cifrados, const NaoLidos& nao_lidos, std::size_t total,
                         const std::string& pasta);
    // An averaged chart: each file folded into the chart's average as it is
    // read, on a worker; only the first record is kept whole (it titles the
    // chart and marks the phases).
    struct MediaLida;
    void _calcular_media(const janela::BotaoGrafico& botao, const janela::OpcoesGrafico& op);
    void _concluir_media(std::uint64_t geracao, MediaLida&& lida, const janela::OpcoesGrafico& op);
    void _parar_media();
    void _montar_botoes_graficos(QVBoxLayout* pai, const std::vector<janela::BotaoGrafico>& botoes, bool media);

    QRadioButton* _radio_acumulada = nullptr;
    QRadioButton* _radio_absoluta = nullptr;
    QVBoxLayout* _col_central = nullptr;
    std::jthread _carga;
    std::uint64_t _geracao_carga = 0;  // results of an older load are dropped
    bool _carregando = false;
    std::jthread _media;
    std::uint64_t _geracao_media = 0;  // results of an older average are dropped
    bool _calculando_media = false;
};

}  // namespace analisador::janela
