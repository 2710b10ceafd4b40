#pragma once
// The one rule on participants' fictitious names, the accent- and case-blind
// form in which names are compared, and the machine's recent names per
// environment (nomes_locais.json in the machine's own folder).

#include <filesystem>
#include <string>
#include <vector>

#include <QDateTime>

namespace veltramond::dados::nomes_participante {

inline constexpr int LIMITE_NOME = 60;
inline constexpr const char* _EXTRA_PERMITIDOS = " -_.'";
inline constexpr int _MAX_NOMES = 60;
inline constexpr int _DIAS_EXPIRACAO = 60;
inline constexpr double _LIMIAR_SIMILAR = 0.75;

// "" when acceptable, else "identificacao.erro_vazio", "identificacao.erro_longo"
// or "identificacao.erro_chars". The caller trims first.
std::string validar_nome(const std::string& nome);

// Lower case, NFKD, combining marks dropped.
std::string _normalizar(const std::string& nome);

struct RegistroNome {
    std::string nome;
    QDateTime usado_em;  // local time
};

std::filesystem::path _nomes_locais_path();
std::filesystem::path _ultimo_nome_path();

// `agora` is the caller's clock (the current local time by default).
std::vector<RegistroNome> _carregar_registros(const std::string& ambiente,
                                              const QDateTime& agora = QDateTime::currentDateTime());
std::vector<std::string> _listar_nomes_locais(const std::string& ambiente,
                                              const QDateTime& agora = QDateTime::currentDateTime());
// Never reports: a name that cannot be recorded leaves the file as it was.
void _registrar_nome_local(const std::string& nome, const std::string& ambiente,
                           const QDateTime& agora = QDateTime::currentDateTime());

// Gestalt pattern-matching ratio of two texts, in code points (a first).
double _razao_similar(const std::u32string& a, const std::u32string& b);
// The recent name nearest to `nome` at or above the threshold, else "".
std::string _mais_parecido(const std::string& nome, const std::vector<std::string>& candidatos);

// "YYYY-MM-DDTHH:MM:SS[.ffffff]" of a local time.
std::string _texto_usado_em(const QDateTime& t);

}  // namespace veltramond::dados::nomes_participante
