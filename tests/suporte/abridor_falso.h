#pragma once
// Stands in for the desktop's program for the addresses of one scheme while
// it lives ("file": local files and folders): what the program asks the
// desktop to open is kept, and nothing opens. GUI tests only.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <utility>

namespace vt_teste {

class AbridorFalso : public QObject {
    Q_OBJECT
public:
    explicit AbridorFalso(QString esquema = QStringLiteral("file")) : esquema_(std::move(esquema))
    {
        QDesktopServices::setUrlHandler(esquema_, this, "abrir");
    }
    ~AbridorFalso() override { QDesktopServices::unsetUrlHandler(esquema_); }
    AbridorFalso(const AbridorFalso&) = delete;
    AbridorFalso& operator=(const AbridorFalso&) = delete;

    QList<QUrl> abertos;

public slots:
    void abrir(const QUrl& url) { abertos << url; }

private:
    QString esquema_;
};

}  // namespace vt_teste
