// The program's own file and folder choosers: the toolkit's dialog in the
// program's language (its buttons from the toolkit's translation, the kind
// column in the program's words), opening in the last folder chosen, else in
// the results folder, else in the home folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "base/config_store.h"
#include "base/i18n.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "telas/comum/seletor_arquivos.h"

namespace fs = std::filesystem;
namespace sa = veltramond::telas::comum::seletor_arquivos;
namespace i18n = veltramond::base::i18n;
namespace cfg = veltramond::base::config_store;
using vt_teste::esperar_ate;

namespace {

QString qs(const fs::path& p) { return QString::fromStdString(p.string()); }

// What a person meets in the chooser that `abrir` opens, and their answer:
// `responder` gets the dialog once it is up and acts on it as a person would.
struct Visto {
    bool nativo = true;
    QString pasta;
    QString tipo_da_subpasta;
    QString botao;
};

QString escolher(const std::function<QString()>& abrir, const QString& subpasta, Visto& visto, const QString& digitar)
{
    bool feito = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || feito || !d->isVisible()) return;
        feito = true;
        vigia.stop();
        visto.nativo = !d->testOption(QFileDialog::DontUseNativeDialog);
        visto.pasta = d->directory().absolutePath();
        if (auto* caixa = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            if (auto* b = caixa->button(QDialogButtonBox::Open)) visto.botao = b->text();
        auto* vista = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (vista != nullptr && !subpasta.isEmpty()) {
            esperar_ate(
                "the chooser lists the folder",
                [&] {
                    const QAbstractItemModel* m = vista->model();
                    const QModelIndex raiz = vista->rootIndex();
                    for (int r = 0; r < m->rowCount(raiz); ++r)
                        if (m->index(r, 0, raiz).data().toString() == subpasta) {
                            visto.tipo_da_subpasta = m->index(r, 2, raiz).data().toString();
                            return true;
                        }
                    return false;
                },
                std::chrono::seconds(10));
        }
        auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nome == nullptr || digitar.isEmpty()) {
            d->reject();
            return;
        }
        // The toolkit's own dialog: its answer as its name field gives it.
        // Typed into the name field, as a person does (the dialog's own
        // selectFile leaves that field alone once it holds the keyboard, which
        // a busy machine gives it before this runs); answered once the dialog
        // holds the name.
        nome->setText(digitar);
        const QString nome_dado = QFileInfo(digitar).fileName();
        esperar_ate(
            "the chooser holds the name typed",
            [&] { return QFileInfo(d->selectedFiles().value(0)).fileName() == nome_dado; }, std::chrono::seconds(10));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        // A name the dialog refuses (not in the folder it opened in) leaves it
        // open: closed after a bound, the answer is then empty.
        QTimer::singleShot(10000, d, [d] { d->reject(); });
    });
    vigia.start();
    return abrir();
}

}  // namespace

TEST(SeletorArquivos, NoIdiomaDoProgramaENaUltimaPastaSenaoResultadosSenaoInicio)
{
    const fs::path raiz = vt_teste::nova_pasta("seletor");
    const fs::path resultados = raiz / "resultados";
    const fs::path outra = raiz / "outra";
    fs::create_directories(resultados / "sub");
    fs::create_directories(outra / "sub");
    std::ofstream(outra / "exp.vltmd") << "{}";
    fs::create_directories(QDir::homePath().toStdString());  // the tests' own home
    QWidget dono;
    dono.resize(900, 600);
    dono.show();

    struct Idioma {
        const char* codigo;
        const char* pasta;  // the kind of a folder
        bool botao_ingles;  // the toolkit's English "Choose" stays
    };
    for (const Idioma& l :
         {Idioma{"pt", "Pasta", false}, Idioma{"en", "Folder", true}, Idioma{"es", "Carpeta", false}}) {
        SCOPED_TRACE(l.codigo);
        i18n::carregar(l.codigo);
        sa::_esquecer_ultima_pasta();

        // No results folder in the settings: the home folder.
        cfg::atualizar({{"pasta_csv", (raiz / "nao_existe").string()}});
        Visto v;
        escolher([&] { return sa::pasta(&dono, QStringLiteral("t")); }, {}, v, {});
        EXPECT_FALSE(v.nativo) << "the desktop's chooser speaks the desktop's language";
        EXPECT_EQ(v.pasta.toStdString(), QDir::homePath().toStdString());

        // The results folder; the kind column and the buttons in the language.
        cfg::atualizar({{"pasta_csv", resultados.string()}});
        v = {};
        const QString escolhida =
            escolher([&] { return sa::pasta(&dono, QStringLiteral("t")); }, QStringLiteral("sub"), v, qs(outra));
        EXPECT_EQ(v.pasta, qs(resultados));
        EXPECT_EQ(v.tipo_da_subpasta, QString::fromUtf8(l.pasta));
        EXPECT_EQ(v.botao.remove(QLatin1Char('&')) == QStringLiteral("Choose"), l.botao_ingles)
            << v.botao.toStdString();
        EXPECT_EQ(escolhida, qs(outra));

        // The last folder chosen, also for a file to open (an experiment to import).
        v = {};
        const QString arquivo = escolher(
            [&] { return sa::abrir_arquivo(&dono, QStringLiteral("t"), QStringLiteral("Veltramond (*.vltmd)")); },
            QStringLiteral("sub"), v, QStringLiteral("exp.vltmd"));
        EXPECT_EQ(v.pasta, qs(outra)) << "not in the last folder chosen";
        EXPECT_EQ(arquivo, qs(outra / "exp.vltmd"));
        // A folder the caller names comes first.
        EXPECT_EQ(sa::pasta_inicial(qs(resultados)), qs(resultados));
    }
    i18n::carregar("en");
}
