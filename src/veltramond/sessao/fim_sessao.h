#pragma once
// What the ending of a session decides without a screen: the results file's
// inputs taken from the engine, the "sessao_encerrada" usage event, the
// history record and the cloud-data switch.

#include <string>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "dados/historico.h"
#include "dados/csv_sessao.h"
#include "sessao/motor.h"

namespace veltramond::sessao::fim_sessao {

using dados::csv_sessao::DadosSessaoCsv;
using dados::csv_sessao::Json;

// The session's inputs as the session screen holds them.
struct EntradaSessao {
    Json exp = Json::object();
    Json vinculo = Json::object();
    std::optional<std::string> nome_part;
    std::string ambiente = "aula";
    bool pre_teste = false;
    QDateTime inicio;         // local, for the file
    QDateTime inicio_sessao;  // UTC, for the duration and the history record
};

// The file's inputs; the engine's row lists are referenced, not copied.
DadosSessaoCsv dados_do_motor(const sessao::MotorSessao& m, const EntradaSessao& e);

// Fields of "sessao_encerrada", in their order.
Json evento_encerrada(const sessao::MotorSessao& m, const EntradaSessao& e, const QDateTime& agora_utc);

// The history record's arguments; machine id and host name passed in.
dados::historico::Sessao historico_da_sessao(const sessao::MotorSessao& m, const EntradaSessao& e,
                                             const std::string& machine_id, const std::string& hostname,
                                             const QDateTime& agora_utc);

// `sync_dados_sessao` of config.json, read afresh; false on any trouble.
bool sync_sessao_ativo();
// `email_aluno_ativo` of config.json; true when absent or on any trouble.
bool email_aluno_ativo();

}  // namespace veltramond::sessao::fim_sessao
