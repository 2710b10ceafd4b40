#pragma once
// The session's ending: once per session, the usage event, the history
// record, the results file with its upload, and then the end screen, the
// program's end, or (pre-test) the save question and the way back. The
// session screen reaches it through execucao::FimSessao; the main window
// builds one for each session screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dados/csv_sessao.h"
#include "telas/encerramento/costuras.h"
#include "telas/execucao/fim_sessao.h"

class QPushButton;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::encerramento {

using dados::csv_sessao::CsvSalvo;
using dados::csv_sessao::Json;

class FimDeSessao final : public execucao::FimSessao {
public:
    explicit FimDeSessao(comum::AppTelas& app, Costuras costuras = {});

    void encerrada(const execucao::SessaoEncerrada& s) override;
    void escape(const execucao::SessaoEncerrada& s) override;
    void pedido_de_fechar(const execucao::SessaoEncerrada& s, bool fechar_app) override;
    void sinal(const execucao::SessaoEncerrada& s) override;

    // Escape's End: the ending's first steps, then (a pre-test's file kept)
    // the file and the saved-data step. Runs once per session.
    void encerrar_apos_escape(const execucao::SessaoEncerrada& s);
    // After Escape's End: the file (error dialog on failure), then the
    // saved-data dialog, whose Exit goes back to where the session came from.
    void salvar_e_mostrar(const execucao::SessaoEncerrada& s);
    // The pre-test's "keep the file?" question; the answer comes through `resposta`, exactly once.
    void perguntar_salvar_csv(const execucao::SessaoEncerrada& s, std::function<void(bool)> resposta);

    // The program ends once the file is written, as after the window's close
    // question answered yes.
    void fechar_programa_ao_fim(bool sim) { fechar_apos_salvar_ = sim; }
    // The seams this ending uses (tests change them between steps).
    Costuras& costuras() { return *costuras_; }

private:
    void tomar(const execucao::SessaoEncerrada& s)
    {
        if (&s != &s_) s_ = s;
    }
    // Both endings begin here: the event and (switch on, not a pre-test) the history record.
    void registrar_fim();
    // Writes the file (into the recovery folder when the results folder
    // refuses it), stores `csv_caminho`, starts the upload (not in a
    // pre-test). When neither folder takes it, the result holds the bytes and
    // nothing is stored.
    CsvSalvo salvar_csv();
    void disparar_upload_csv(const std::string& caminho, const std::string& ts);
    // The file's write and what is told about it: away from the folder asked
    // for, the recovery dialog; when no folder took it, the held session's question.
    void salvar_e_avisar();
    void avisar_fora_da_pasta(const CsvSalvo& r);
    void mostrar_recuperado(const CsvSalvo& r);
    void mostrar_erro_csv(const std::string& erro);
    void mostrar_dados_salvos(const std::string& csv);
    void voltar_apos_pre_teste();
    void fechar_programa();
    QDateTime agora() const;

    comum::AppTelas& app_;
    std::shared_ptr<Costuras> costuras_;
    execucao::SessaoEncerrada s_;
    bool fechar_apos_salvar_ = false;
    bool por_sinal_ = false;  // ended by a termination signal: nothing to ask on the way out
};

// The copy button of the end screen (`tela_final`) or of the saved-data dialog
// (`topo`: the window that takes the keyboard back after the folder picker).
QPushButton* botao_copia(QWidget* pai, comum::AppTelas& app, const std::string& csv, QWidget* topo, bool tela_final,
                         int largura, int altura, int fonte, std::shared_ptr<const Costuras> costuras);

}  // namespace veltramond::telas::encerramento
