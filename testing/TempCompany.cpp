/*
 * Builds a throwaway company in a temporary folder and points the process at it. The constructor
 * saves the Windows folder settings, makes the folders, writes the two profiles and creates the
 * record store, noting a failure in errore_ instead of throwing; the destructor ends the sessions
 * and puts the settings back. Those settings and the open sessions belong to the whole process, so
 * one company should be gone before the next is built.
 */
#include "testing/TempCompany.h"

#include "platform/host/RecordManager.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "tools/vastro-data/RecordLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cellarix::testing {

TempCompany::TempCompany(const QString& codice) : codice_(codice)
{
    // Saved before anything can fail, because the destructor restores them for an invalid company
    // too. Whether the variable was set is kept apart from its value: qgetenv gives an empty array
    // both for unset and for empty.
    windirImpostata_ = qEnvironmentVariableIsSet("CELLARIX_WINDIR");
    windirPrima_ = qgetenv("CELLARIX_WINDIR");
    cartellaWindowsPrima_ = CartellaWindows;
    if (!dir_.isValid()) {
        errore_ = QStringLiteral("cartella temporanea non creata");
        return;
    }
    for (const QString& d : {cartellaWindows(), cartellaHost() + QStringLiteral("/D_AZI"),
                             cartellaArchivi(), cartellaTemporanei()}) {
        if (!QDir().mkpath(d))
            errore_ = QStringLiteral("cartella non creata: ") + d;
    }
    // The variable is changed before DirWindows() is called, since CartellaWindows has to name the
    // new folder.
    qputenv("CELLARIX_WINDIR", QFile::encodeName(cartellaWindows()));
    CartellaWindows = DirWindows();

    // "Dir vastro" and "Dir temporanei" have file names appended directly: they end with a separator.
    const bool profili =
        scriviFile(cartellaWindows() + QStringLiteral("/VASTRO.INI"),
                   {QStringLiteral("[AMBIENTE]"),
                    QStringLiteral("Dir vastro=") + cartellaHost() + u'/',
                    QStringLiteral("NodoId=1"),
                    QStringLiteral("Codice Azienda=") + codice_,
                    QStringLiteral("Configurazione globale=NO"),
                    QStringLiteral("Dir temporanei=") + cartellaTemporanei() + u'/'}) &&
        scriviFile(cartellaHost() + QStringLiteral("/D_AZI/") + codice_ + QStringLiteral("PARPE.INI"),
                   {QStringLiteral("[AMBIENTE]"), QStringLiteral("NodoIDUbicazioneArchivi=0"),
                    QStringLiteral("[Dir Archivi Client]"),
                    QStringLiteral("Azienda=") + cartellaArchivi()});
    // A failure in the folders keeps its message over one in the profiles, and the store is
    // attempted only when both are in place.
    if (!profili && errore_.isEmpty())
        errore_ = QStringLiteral("profili non scritti");
    QString motivo;
    if (errore_.isEmpty() && !host::CreaArchivio(cartellaArchivi(), &motivo))
        errore_ = QStringLiteral("archivio non creato: ") + motivo;
}

TempCompany::~TempCompany()
{
    // A session left open would keep this company's store for the next test's calls.
    host::ChiudiArchivio();
    if (windirImpostata_)
        qputenv("CELLARIX_WINDIR", windirPrima_);
    else
        qunsetenv("CELLARIX_WINDIR");
    CartellaWindows = cartellaWindowsPrima_;
}

QString TempCompany::cartellaWindows() const
{
    return root() + QStringLiteral("/windows");
}

QString TempCompany::cartellaHost() const
{
    return root() + QStringLiteral("/vastro");
}

QString TempCompany::cartellaArchivi() const
{
    return root() + QStringLiteral("/archivi");
}

QString TempCompany::cartellaTemporanei() const
{
    return root() + QStringLiteral("/temp");
}

void TempCompany::stampantePdf(const StampantePdf& stampante) const
{
    const QString file = cartellaWindows() + QStringLiteral("/VASTRO.INI");
    ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), file);
    const QString sezione = QStringLiteral("PDF,FILE:");
    ScriviStringaIni(sezione, QStringLiteral("Lunghezza"), QString::number(stampante.lunghezza), file);
    // An absent margin, or compresso false, writes no key; it does not remove one, so a value from
    // an earlier call on the same company stays in VASTRO.INI.
    if (stampante.alto)
        ScriviStringaIni(sezione, QStringLiteral("Top"), QString::number(*stampante.alto), file);
    if (stampante.basso)
        ScriviStringaIni(sezione, QStringLiteral("Bottom"), QString::number(*stampante.basso), file);
    if (stampante.compresso)
        ScriviStringaIni(sezione, QStringLiteral("TipoCarattere"), QStringLiteral("c"), file);
}

bool TempCompany::scriviFile(const QString& percorso, const QStringList& righe)
{
    const QString pieno = QFileInfo(percorso).isAbsolute() ? percorso : QDir(root()).filePath(percorso);
    if (!QDir().mkpath(QFileInfo(pieno).path()))
        return false;
    QFile f(pieno);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray testo;
    for (const QString& riga : righe)
        testo += cp1252::encode(riga) + "\r\n";
    // Both sides count encoded bytes: "è" is one byte in Windows-1252, and each line adds two for
    // CR LF. An empty list leaves an empty file and returns true.
    return f.write(testo) == testo.size();
}

bool TempCompany::carica(QByteArrayView righeJson, QString* errore)
{
    // A session of its own, so that loading leaves the test's handles and opens as they were.
    static const qintptr handle = 0x7e57;
    if (host::VBInit(handle) == 0) {
        if (errore) *errore = QStringLiteral("the company's store could not be opened");
        return false;
    }
    const tools::LoadOutcome esito = tools::loadRecordLines(handle, righeJson);
    // Ended before the outcome is looked at, so a refused line leaves no session behind either.
    host::VBEnd(handle);
    if (!esito.ok() && errore)
        *errore = QStringLiteral("line %1: %2").arg(esito.line).arg(esito.reason);
    return esito.ok();
}

}  // namespace cellarix::testing
