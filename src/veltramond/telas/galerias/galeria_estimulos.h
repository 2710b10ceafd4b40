#pragma once
// The picture gallery: the pool of stimulus pictures with its sub-folders,
// a grid of thumbnails built in batches, the ordered choice of up to nine
// pictures for a phase, import, moves, trash, and the protection of the
// pictures that locked experiments use.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include "telas/galerias/modulo.h"
#include "telas/galerias/nucleo.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace veltramond::telas::comum::utils {
class CTkScrollRapido;
}

namespace veltramond::telas::galerias {

struct ResumoImportacao;
class CorpoGaleria;

// How the grid's workers read a picture at a size (tests replace it to pace
// the decoding); an empty function restores libvips. Set it while no
// gallery is decoding.
using LeitorMiniatura = std::function<QImage(const fs::path&, QSize)>;
void definir_leitor_miniatura(LeitorMiniatura leitor);

class GaleriaEstimulos : public QFrame {
    Q_OBJECT
public:
    static constexpr int MAX_ESTIM = 9;
    // Wall time one slice of the grid pass may hold the interface thread;
    // the next slice runs after the events that queued meanwhile.
    static constexpr int _FATIA_MS = 2;
    static constexpr int _IMPORT_TARGET_W = 245;
    static constexpr int _IMPORT_TARGET_H = 165;

    using AoMudar = std::function<void(std::vector<std::string>)>;

    explicit GaleriaEstimulos(QWidget* parent, std::vector<std::string> estimulos_salvos = {}, int font_label = 13,
                              int font_ajuda = 11, int btn_h = 36, int sh = 768, int sw = 1920,
                              bool mostrar_faixa = true, AoMudar on_change = {},
                              std::optional<MapaUso> uso_figuras = std::nullopt);
    ~GaleriaEstimulos() override;

    // The choice, in the order it was made (a new list each time).
    std::vector<std::string> get_estimulos() const;
    // Replaces the choice with the given paths that are files now; does not
    // call on_change.
    void set_estimulos(const std::vector<std::string>& estimulos);

    // The grid's thumbnail size, and its column count now.
    QSize TAM_THUMB;
    int COLS_GRID = 3;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct GaleriaEstimulosTeste;  // the galleries' tests

    // A picture fitted into a square of `tamanho` on the placeholder grey,
    // centred, never enlarged.
    static QImage _fit_square(const QImage& img, QSize tamanho);

    // ---- what the panel is made of ----
    int _tam_faixa = 0;
    int _alt_grid = 0;
    int _btn_barra_h = 0;
    int _sidebar_w = 0;
    std::string _erro_pasta;
    std::string _subpasta_atual;
    std::vector<std::string> _estimulos;
    int _galeria_token = 0;
    int _last_larg = 0;

    struct Celula {
        QFrame* cell = nullptr;
        QToolButton* btn = nullptr;
        QLabel* lbl = nullptr;
        QPushButton* btn_mov = nullptr;
        QPushButton* btn_del = nullptr;
        QLabel* badge = nullptr;
        std::string caminho;
        int linha = -1;
        int coluna = -1;
    };
    std::map<int, Celula> _cell_cache;
    std::map<std::string, QPointer<QToolButton>> _botoes_thumb;
    std::map<std::string, QPixmap> _img_refs_small;
    // Grid cells that show their picture's decoded thumbnail now.
    int _thumbs_na_tela = 0;
    // Where cell `indice` sits in the picture grid, and the grid's cell size.
    QPoint _posicao_celula(int indice) const;
    QSize _tam_celula;
    QWidget* _grade_figuras = nullptr;
    // Thumbnails asked of the workers and not back yet.
    std::set<CacheThumbs::Chave> _thumbs_pedidos;
    // A thumbnail back from a worker, in the screen's format.
    struct Chegada {
        std::string caminho;
        CacheThumbs::Chave chave;
        QPointer<QToolButton> alvo;
        QImage tela;
    };
    // What the workers hand back, gathered until the interface thread takes
    // it: one queued call per batch instead of one per picture.
    struct FilaChegadas {
        std::mutex mutex;
        std::vector<Chegada> itens;
        bool chamada_pendente = false;
    };
    // Wall time one batch of arrivals may hold the interface thread.
    static constexpr int _FATIA_CHEGADAS_MS = 3;

    fs::path _pasta_atual() const;
    std::vector<std::string> _arquivos_pasta() const;
    fs::path _caminho_completo(const std::string& arquivo) const;
    std::vector<std::string> _listar_subpastas() const;
    std::optional<int> _numero_estimulo(const std::string& caminho) const;

    void _selecionar_subpasta(const std::string& nome);
    void _atualizar_galeria();
    void _atualizar_forcado();
    void _toggle(const std::string& caminho);

    // Picture state from the usage map read when the panel was built.
    const dados::gerenciador::UsoFigura* _info_uso(const std::string& caminho) const;
    bool _eh_protegida(const std::string& caminho) const;

    // Writes; each refuses on a read-only pool, on a protected picture and
    // when the usage map cannot be read again just before the change.
    bool _somente_leitura_pasta();
    void _mover_figura(const std::string& caminho);
    bool _fazer_mover(const std::string& caminho, const std::string& destino_sub);
    void _excluir_figura(const std::string& caminho);
    void _restaurar_figura(const std::string& caminho);
    void _excluir_permanente(const std::string& caminho);
    void _nova_subpasta();
    bool _criar_subpasta(const std::string& digitado);
    void _importar();
    void _importar_arquivos();
    void _importar_pasta();
    // Converts the files into the current folder on a worker, with a progress
    // dialog; the grid is rebuilt when it ends. Returns at once.
    void _converter_e_importar(const std::vector<std::string>& arquivos);
    // Runs `fn` with the mouse grab released.
    void _dialogo(const std::function<void()>& fn);

    // What the last import reported (tests set it), and whether one is running.
    std::function<void(const ResumoImportacao&)> _ao_fim_importacao;
    bool _importando = false;

    void _construir();
    QString _css_grade() const;
    void _recalcular_colunas();
    void _recalcular_colunas_impl();
    void _atualizar_sidebar();
    void _atualizar_faixa();
    void _processar_lote(std::shared_ptr<const std::vector<std::string>> arquivos, int inicio, int token);
    void _receber_chegadas();
    void _aplicar_chegada(Chegada& c);
    void _renderizar_lixeira(const std::vector<std::string>& arquivos);
    QPixmap _thumb(const std::string& caminho, QToolButton* btn_ref);
    QPixmap _thumb_small(const std::string& caminho, QLabel* destino);
    void _aplicar_estado_protecao(Celula& c);
    void _dialogo_protegida(const std::string& caminho);
    void _estilizar_botao(QToolButton* b, const std::optional<int>& num);
    Celula _nova_celula(int indice);
    void _limpar_area();
    void _esquecer_thumbs();
    void _marcar_thumb(QToolButton* b, std::optional<std::int64_t> mtime);
    void _mostrar_grade_figuras(int n);
    bool _uso_atual_permite(const std::string& caminho);

    AoMudar _on_change;
    bool _mostrar_faixa = true;
    std::optional<MapaUso> _uso_figuras;  // nullopt: could not be read
    int _font_label = 13;
    int _font_ajuda = 11;
    int _sh = 768;

    QPushButton* _btn_lixeira_barra = nullptr;
    std::optional<bool> _lixeira_marcada;  // the trash button's look now
    CorpoGaleria* _corpo = nullptr;
    comum::utils::CTkScrollRapido* _area_grid = nullptr;
    QWidget* _grade = nullptr;
    QGridLayout* _layout_grade = nullptr;
    QFrame* _faixa = nullptr;
    QWidget* _frame_selecionados = nullptr;
    QGridLayout* _layout_sel = nullptr;
    QLabel* _lbl_vazio = nullptr;
    QTimer* _job_recalc_cols = nullptr;
    std::shared_ptr<FilaChegadas> _fila_chegadas = std::make_shared<FilaChegadas>();
    std::deque<Chegada> _chegadas;  // taken from the queue, not shown yet
    // Strip thumbnails being decoded, and the label each goes to.
    std::map<std::string, QPointer<QLabel>> _faixa_pendente;
};

// The stand-alone selection window: a gallery with Cancel and Confirm.
class TelaGaleriaEstimulos : public QDialog {
    Q_OBJECT
public:
    TelaGaleriaEstimulos(QWidget* master, const std::vector<std::string>& estimulos_atuais, int sh, int sw,
                         int font_label, int font_ajuda, int btn_h,
                         std::function<void(std::vector<std::string>)> on_confirmar);

private:
    friend struct TelaGaleriaEstimulosTeste;  // the galleries' tests

    GaleriaEstimulos* _galeria = nullptr;
    void _confirmar();
    std::function<void(std::vector<std::string>)> _on_confirmar;
};

}  // namespace veltramond::telas::galerias
