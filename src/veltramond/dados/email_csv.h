#pragma once
// Results by e-mail: one MIME message handed to the service host's mail relay
// (never a mail server of our own), the fixed Portuguese texts that close a
// message, and the per-machine memory of the addresses typed.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dados/historico.h"

namespace veltramond::dados::email_csv {

// ---- sending ----

// One participant's CSVs, each its own attachment; (true, "") when the relay
// accepted the message, else (false, failure text). Logs every failure.
std::pair<bool, std::string> enviar_csvs(const std::vector<std::string>& caminhos, const std::string& nome_exp,
                                         const std::string& sujeito, const std::string& dest,
                                         const std::string& perfil = "aluno");
// Many participants' CSVs packed in one ZIP ("<folder>/<file>" entries).
bool enviar_csvs_zip(const std::vector<std::string>& caminhos, const std::string& nome_exp, const std::string& dest,
                     const std::optional<std::vector<std::string>>& sujeitos = std::nullopt,
                     const std::optional<std::vector<std::string>>& experimentos = std::nullopt,
                     const std::string& perfil = "professor");
// What came of e-mailing a participant's stored files of one experiment.
enum class EnvioGuardados {
    enviado,       // the relay took the message; the address is remembered
    nada_baixado,  // no file of the experiment could be downloaded: nothing sent
    nao_enviado,   // no temporary folder, or the send failed
};
// Downloads the participant's stored files of the experiment `slug` with
// historico::listar_e_baixar into a new temporary folder (removed with its
// files afterwards, errors ignored), sends them as attachments of one message
// to `dest` and, once sent, remembers `dest` for `sujeito`. Blocks; worker
// threads only. An exception of `listar` goes through to the caller.
EnvioGuardados enviar_guardados(const historico::ListarCsvs& listar, const std::string& inst,
                                const std::string& sujeito, const std::string& slug, const std::string& nome_exp,
                                const std::string& dest, const std::string& perfil);
// Message key for a failure text.
std::string chave_erro(const std::string& erro);

// A finished message: the MIME bytes (LF line ends) and the address.
struct Anexo {
    std::string nome;      // file name shown to the reader
    std::string tipo;      // "application/octet-stream" or "application/zip"
    std::string conteudo;  // bytes
};
// Builds the multipart message. Throws std::invalid_argument when a header
// text (subject, address) holds a line break or another control character,
// or the address is not one plain mailbox.
std::string _montar_mensagem(const std::string& assunto, const std::string& dest, const std::string& corpo,
                             const std::vector<Anexo>& anexos);
// POSTs the message to the relay; throws std::runtime_error with the failure text.
void _enviar_via_servidor(const std::string& mensagem, const std::string& dest);
std::string _endpoint_email();
// The From header: display name and the relay's sender mailbox.
extern const std::string _REMETENTE_NOME;
extern const std::string _REMETENTE_ENDERECO;
void _log_falha(const std::string& dest, const std::string& tipo, const std::string& erro) noexcept;

// Body texts (exposed for tests).
std::string _corpo_individual(const std::vector<std::string>& caminhos, const std::string& nome_exp,
                              const std::string& sujeito, const std::string& perfil);
std::string _corpo_lote(std::size_t n_arquivos, const std::optional<std::vector<std::string>>& sujeitos,
                        const std::optional<std::vector<std::string>>& experimentos, const std::string& perfil);
std::string _assunto_individual(const std::string& nome_exp, const std::string& sujeito);
std::string _assunto_lote(const std::optional<std::vector<std::string>>& experimentos, const std::string& data);

// ---- fixed texts and remembered addresses ----

extern const std::string _INSTRUCOES_EXCEL_ABRIR;
extern const std::string _INSTRUCOES_EXCEL_ACUMULADA;
extern const std::string _INSTRUCOES_EXCEL_ABSOLUTA;
extern const std::string _INSTRUCOES_EXCEL;
extern const std::string _RODAPE_AUTO;

std::string _tipo_registro(const std::string& caminho);  // "absoluta" or "acumulada"
std::string _instrucoes_excel(const std::vector<std::string>& caminhos);
std::filesystem::path _dir_appdata();
std::filesystem::path _emails_path();
std::string ler_email_salvo(const std::string& chave);
void salvar_email(const std::string& chave, const std::string& email);

}  // namespace veltramond::dados::email_csv
