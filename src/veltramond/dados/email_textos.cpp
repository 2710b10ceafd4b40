// The fixed Portuguese texts that close every results e-mail, and the
// remembered destination addresses (emails_sujeitos.json).
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <QByteArray>
#include <QList>
#include <QString>

#include "base/_base.h"
#include "dados/email_csv.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/log_arquivo.h"

namespace veltramond::dados::email_csv {

namespace {

std::string regua()
{
    std::string r;
    // The line character takes several bytes in UTF-8, so it is appended as a string 45 times; the
    // std::string constructor that repeats a single char could not build this.
    for (int i = 0; i < 45; ++i) r += "\u2500";
    return r;
}

}  // namespace

// Opens with two line breaks to stand apart from the body before it, and ends with a blank line
// because a "PASSO 2" text is appended directly after it. Meant to be followed by exactly one of
// the two texts below.
const std::string _INSTRUCOES_EXCEL_ABRIR =
    "\n\n" + regua() + "\n" + "COMO VISUALIZAR SEUS RESULTADOS NO EXCEL\n" + regua() +
    "\n"
    "\n"
    "PASSO 1 \u2014 Abrir o arquivo CSV no Excel\n"
    "1. Abra o Microsoft Excel.\n"
    "2. Clique em \"Arquivo \u2192 Abrir \u2192 Procurar\".\n"
    "3. No campo de tipo de arquivo (canto inferior direito), escolha\n"
    "   \"Todos os arquivos (*.*)\".\n"
    "4. V\u00e1 at\u00e9 a pasta onde o arquivo foi salvo e selecione o arquivo .csv\n"
    "   com o seu nome.\n"
    "5. O \"Assistente de Importa\u00e7\u00e3o de Texto\" vai abrir:\n"
    "   \u2022 Etapa 1: escolha \"Delimitado\" e clique em \"Avan\u00e7ar\".\n"
    "   \u2022 Etapa 2: marque apenas \"V\u00edrgula\" como delimitador (desmarque\n"
    "     \"Tabula\u00e7\u00e3o\" se estiver marcada) e clique em \"Avan\u00e7ar\".\n"
    "   \u2022 Etapa 3: clique em \"Concluir\".\n"
    "6. Os dados v\u00e3o aparecer organizados em colunas.\n"
    "\n"
    "Dica: se o arquivo abrir com tudo em uma \u00fanica coluna, feche-o sem\n"
    "salvar e repita o passo 5 marcando \"V\u00edrgula\".\n"
    "\n";

// Continues the numbering after "PASSO 1". It fits files whose click columns already hold running
// totals, so the reader can chart them as they are. The closing rule comes from regua() and has no
// line break after it.
const std::string _INSTRUCOES_EXCEL_ACUMULADA =
    "PASSO 2 \u2014 Selecionar os dados para o gr\u00e1fico\n"
    "O arquivo tem colunas chamadas \"Cliques_<figura>\" (por exemplo\n"
    "\"Cliques_estrela\" ou \"Cliques_circulo\"). Cada uma mostra quantas vezes\n"
    "aquela figura foi clicada no total at\u00e9 aquela linha. A coluna\n"
    "\"Quantidade_Figuras\", em qualquer linha de dados, diz quantas figuras a\n"
    "grade tinha naquela fase e serve de guia.\n"
    "1. Role at\u00e9 a linha dos t\u00edtulos das colunas, a que come\u00e7a com\n"
    "   \"Tempo_em_segundos\".\n"
    "2. As colunas \"Cliques_\" v\u00eam logo depois da coluna \"Fase\": clique no\n"
    "   t\u00edtulo da primeira delas.\n"
    "3. Segure Shift e clique no t\u00edtulo da \u00faltima coluna \"Cliques_\" que\n"
    "   realmente tem dados, tantas quantas \"Quantidade_Figuras\" indica (com\n"
    "   3 figuras, as 3 primeiras colunas \"Cliques_\"). N\u00e3o inclua as colunas\n"
    "   \"Cliques_fig...\" seguintes: elas ficam vazias e s\u00e3o apenas reserva.\n"
    "4. Com as colunas selecionadas, arraste para baixo segurando Shift at\u00e9 a\n"
    "   \u00faltima linha com dados (a \u00faltima resposta registrada).\n"
    "\n"
    "PASSO 3 \u2014 Criar o gr\u00e1fico de linhas\n"
    "1. Clique em \"Inserir \u2192 Gr\u00e1ficos \u2192 Linha \u2192 Linha 2D \u2192 primeira op\u00e7\u00e3o "
    "(Linha)\".\n"
    "2. O gr\u00e1fico mostra uma linha por figura: como os cliques em cada figura\n"
    "   se acumularam ao longo da sess\u00e3o.\n"
    "3. Para renomear as linhas, clique com o bot\u00e3o direito no gr\u00e1fico,\n"
    "   escolha \"Selecionar Dados\" e edite os nomes das s\u00e9ries.\n" +
    regua();

// Alternative to the text above for files that hold clicks per second; it adds a step that builds
// the running total before the chart. With 2, 0 and 3 in C12 to C14, "=C12" and then "=AH12+C13"
// copied down give 2, 2 and 5 in column AH, which is what the other kind of file contains from the
// start.
const std::string _INSTRUCOES_EXCEL_ABSOLUTA =
    "PASSO 2 \u2014 Entender as colunas de cliques\n"
    "O arquivo tem as mesmas colunas \"Cliques_<figura>\", mas neste\n"
    "experimento o registro \u00e9 por frequ\u00eancia absoluta: cada linha mostra\n"
    "apenas quantas vezes aquela figura foi clicada naquele segundo, e n\u00e3o o\n"
    "total acumulado. A coluna \"Quantidade_Figuras\" diz quantas colunas usar;\n"
    "as colunas \"Cliques_fig...\" ficam vazias, s\u00e3o apenas reserva e n\u00e3o s\u00e3o\n"
    "usadas.\n"
    "\n"
    "PASSO 3 \u2014 Calcular a frequ\u00eancia acumulada\n"
    "O gr\u00e1fico de registro acumulado usa totais acumulados. Para cada coluna\n"
    "\"Cliques_\" com dados, crie ao lado da tabela uma coluna nova com a soma\n"
    "acumulada:\n"
    "1. Role at\u00e9 a linha dos t\u00edtulos (ela come\u00e7a com \"Tempo_em_segundos\").\n"
    "   O exemplo sup\u00f5e que a primeira linha de dados \u00e9 a 12 e que\n"
    "   \"Cliques_estrela\" est\u00e1 na coluna C.\n"
    "2. Numa coluna vazia \u00e0 direita da tabela (por exemplo AH), na linha 12,\n"
    "   digite \"=C12\".\n"
    "3. Na linha 13 da mesma coluna, digite \"=AH12+C13\".\n"
    "4. Copie essa c\u00e9lula para baixo at\u00e9 a \u00faltima linha de dados. Repita\n"
    "   para cada figura, cada uma em sua pr\u00f3pria coluna nova.\n"
    "\n"
    "PASSO 4 \u2014 Criar o gr\u00e1fico de linhas\n"
    "1. Selecione as colunas acumuladas que voc\u00ea criou (segure Ctrl para\n"
    "   selecionar colunas separadas) e clique em\n"
    "   \"Inserir \u2192 Gr\u00e1ficos \u2192 Linha \u2192 Linha 2D \u2192 primeira op\u00e7\u00e3o (Linha)\".\n"
    "2. O gr\u00e1fico mostra uma linha por figura: como os cliques em cada figura\n"
    "   se acumularam ao longo da sess\u00e3o.\n"
    "3. Para renomear as linhas, clique com o bot\u00e3o direito no gr\u00e1fico,\n"
    "   escolha \"Selecionar Dados\" e edite os nomes das s\u00e9ries.\n" +
    regua();

// Joined during static initialization, so it must stay below its two parts: within one source file
// globals are initialized in order of definition, and placed higher it would read strings not yet
// constructed.
const std::string _INSTRUCOES_EXCEL = _INSTRUCOES_EXCEL_ABRIR + _INSTRUCOES_EXCEL_ACUMULADA;

const std::string _RODAPE_AUTO =
    "\n\n---\n"
    "Este \u00e9 um e-mail autom\u00e1tico gerado pelo Veltramond. Por favor, n\u00e3o responda a esta mensagem.\n"
    "Em caso de d\u00favidas, fale com o professor ou pesquisador respons\u00e1vel pelo experimento.\n"
    "Veltramond \u2014 contato@veltramond.com.br \u2014 https://veltramond.com.br";

namespace {

// Splits one CSV record (comma, double-quote quoting) starting at `pos`;
// advances `pos` past the record's line end.
std::vector<std::string> ler_registro(const std::string& t, std::size_t& pos)
{
    // The record a,"b ""x"", c" yields the two cells a and b "x", c: a doubled quote inside quotes
    // becomes one quote, and commas or line breaks there are plain text. An unclosed quote
    // therefore runs to the end of the text.
    std::vector<std::string> celulas;
    std::string cel;
    bool aspas = false;
    while (pos < t.size()) {
        const char c = t[pos];
        if (aspas) {
            if (c == '"') {
                if (pos + 1 < t.size() && t[pos + 1] == '"') {
                    cel += '"';
                    pos += 2;
                    continue;
                }
                aspas = false;
            } else {
                cel += c;
            }
            ++pos;
            continue;
        }
        if (c == '"') {
            aspas = true;
        } else if (c == ',') {
            celulas.push_back(std::move(cel));
            // A moved-from string has an unspecified value, so it is cleared before the next cell
            // is collected.
            cel.clear();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end; otherwise the LF left behind would be read as an extra
            // blank record and use up one of the records _tipo_registro looks at.
            if (c == '\r' && pos + 1 < t.size() && t[pos + 1] == '\n') ++pos;
            ++pos;
            break;
        } else {
            cel += c;
        }
        ++pos;
    }
    // The last cell has no comma after it and is stored here, whether a line end or the end of the
    // text stopped the loop. A blank line thus gives one empty cell, not an empty list.
    celulas.push_back(std::move(cel));
    return celulas;
}

std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    // Text of whitespace only has to leave here, since substr with npos as its start would throw.
    if (ini == std::string::npos) return {};
    return s.substr(ini, s.find_last_not_of(" \t\r\n\f\v") - ini + 1);
}

bool arquivo_regular(const std::string& p)
{
    // With the error_code overload a path that cannot be examined counts as not regular instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(base::caminho_utf8(p), ec);
}

}  // namespace

// Looks for a "Tipo_de_registro" row near the top of the CSV and reads the cell beside it.
// Whatever goes wrong (no file, invalid UTF-8, no such row, an exception) ends in "acumulada", so
// callers need no error path.
std::string _tipo_registro(const std::string& caminho)
{
    try {
        std::ifstream f(base::caminho_utf8(caminho), std::ios::binary);
        if (!f) return "acumulada";
        std::stringstream ss;
        ss << f.rdbuf();
        std::string t = ss.str();
        // A byte order mark would otherwise stick to the first cell, and a label in that cell
        // would not match.
        if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
        if (!base::utf8_valido(t)) return "acumulada";
        std::size_t pos = 0;
        // Reads at most 41 records (0 to 40), so the search does not parse a long session to its
        // end. These are CSV records, not text lines: a quoted cell with line breaks inside still
        // counts once.
        for (int linha = 0; linha <= 40 && pos < t.size(); ++linha) {
            const auto cel = ler_registro(t, pos);
            // The size check comes first because blank lines and one-cell rows have no second
            // cell. The first matching row decides, and a value other than exactly "absoluta",
            // apart from surrounding whitespace, means "acumulada".
            if (cel.size() >= 2 && aparar(cel[0]) == "Tipo_de_registro")
                return aparar(cel[1]) == "absoluta" ? "absoluta" : "acumulada";
        }
    } catch (...) {
    }
    return "acumulada";
}

std::string _instrucoes_excel(const std::vector<std::string>& caminhos)
{
    // One "absoluta" file is enough to choose that text for the whole message, even when the
    // others are "acumulada". Paths that are not regular files are skipped, and an empty list gets
    // the default text.
    for (const auto& c : caminhos)
        if (arquivo_regular(c) && _tipo_registro(c) == "absoluta")
            return _INSTRUCOES_EXCEL_ABRIR + _INSTRUCOES_EXCEL_ABSOLUTA;
    return _INSTRUCOES_EXCEL;
}

std::filesystem::path _dir_appdata() { return base::PASTA_LOCAL(); }

std::filesystem::path _emails_path() { return _dir_appdata() / "emails_sujeitos.json"; }

namespace {

// nullopt: the file exists but is not an object we can safely rewrite.
std::optional<nlohmann::ordered_json> ler_objeto()
{
    std::error_code ec;
    // A missing file is the normal first use and gives an empty object, which salvar_email can
    // fill; nullopt is kept for a file that is there but unusable.
    if (!std::filesystem::exists(_emails_path(), ec)) return nlohmann::ordered_json::object();
    std::ifstream f(_emails_path(), std::ios::binary);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    std::string t = ss.str();
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    auto v = base::json_entrada::ler<nlohmann::ordered_json>(t);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    return v;
}

std::mutex g_emails_mutex;  // stores from two threads must not lose each other's address

}  // namespace

// Returns an empty string for an unknown key, a value that is not a string and an unusable file
// alike, so callers cannot tell these apart. Reading leaves a damaged file where it is; only
// salvar_email sets it aside.
std::string ler_email_salvo(const std::string& chave)
{
    try {
        const auto o = ler_objeto();
        if (!o) return {};
        const auto it = o->find(chave);
        if (it != o->end() && it->is_string()) return it->get<std::string>();
    } catch (...) {
    }
    return {};
}

void salvar_email(const std::string& chave, const std::string& email)
{
    try {
        // Held from the read to the write: the whole file is rewritten, so a store that slipped in
        // between would be overwritten by the older content.
        std::lock_guard t(g_emails_mutex);
        // A file that cannot be read as an object is set aside, as every
        // other store of ours does, and a new one is started; rewriting it
        // in place would drop every address it holds.
        auto o = ler_objeto();
        if (!o) {
            if (!base::de_lado::por_de_lado(_emails_path())) {
                base::_log_arquivo(
                    "ERRO",
                    "[EMAIL] emails_sujeitos.json danificado e impossivel de por de lado: endereco nao lembrado");
                // The damaged file could not be moved, so nothing is written over it and this
                // address is given up.
                return;
            }
            base::_log_arquivo("AVISO", "[EMAIL] emails_sujeitos.json danificado posto de lado; um novo foi iniciado");
            // o is still nullopt here and needs an object before the assignment below dereferences
            // it.
            o = nlohmann::ordered_json::object();
        }
        (*o)[chave] = email;
        // Writes back the whole object, so the addresses stored under other keys are kept. A
        // failure ends in the catch below and does not reach the caller, for whom remembering an
        // address is optional.
        base::io_atomico::escrever_json_atomico(_emails_path(), *o, -1);
    } catch (...) {
    }
}

}  // namespace veltramond::dados::email_csv
