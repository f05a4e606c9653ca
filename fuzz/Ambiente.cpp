#include "fuzz/Ambiente.h"

#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace cellarix::fuzz {

namespace {

// Boxes take their default answer and leave nothing behind: a run of millions of inputs keeps no log.
class UiMuta : public ui::Ui {
public:
    ui::Answer messageBox(const ui::BoxRequest& box) override { return ui::defaultAnswer(box); }
    void beep() override {}
    void pushHourglass() override {}
    void popHourglass() override {}
    std::optional<QString> saveFile(const ui::SaveFileRequest&) override { return std::nullopt; }
    bool openDocument(const QString&) override { return false; }
};

QString prepara()
{
    QByteArray modello = QDir::tempPath().toLocal8Bit() + "/cellarix-fuzz-XXXXXX";
    const char* fatta = ::mkdtemp(modello.data());
    if (!fatta)
        std::abort();
    ::setenv("CELLARIX_WINDIR", fatta, 1);
    static UiMuta muta;
    ui::setUi(&muta);
    // The folder goes when the run ends: a fuzzer stops by exit(), never by returning from main.
    static const QByteArray daTogliere(fatta);
    std::atexit([] { QDir(QString::fromLocal8Bit(daTogliere)).removeRecursively(); });
    return QString::fromLocal8Bit(fatta);
}

}  // namespace

const QString& Cartella()
{
    static const QString cartella = prepara();
    return cartella;
}

QString ScriviFile(const QString& nome, const uint8_t* dati, size_t n)
{
    const QString percorso = Cartella() + u'/' + nome;
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(dati), qint64(n)) != qint64(n))
        std::abort();
    return percorso;
}

}  // namespace cellarix::fuzz
