/*
 * Resolves where a program's configuration lives and reads or writes it through the profile
 * functions of the win layer. Lookups start from the Windows folder held in a shared global, read
 * vastro.ini there, and for the empties database go on to a per-company PARPE.INI whose folder the
 * first file gives. Failures come back as Italian message texts or as an empty optional with a
 * reason, so callers have to test the result before using it as a path or as options.
 */
#include "shared/config/Configurazione.h"

#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <cerrno>
#include <exception>

namespace cellarix {

QString CartellaWindows;
int16_t TipoProgramma = 0;

namespace {

// Exactly 30 characters long: isConfigError compares that many, so a change of wording here must
// change the count there too.
constexpr QLatin1String kErroreLettura("E' stato riscontrato un errore");

// The lookups start from CartellaWindows; a program that has not set it yet still finds its files.
QString cartellaWindows()
{
    return CartellaWindows.isEmpty() ? DirWindows() : CartellaWindows;
}

}  // namespace

QString DirWindows()
{
    return win::windowsDir() + QLatin1Char('\\');
}

QString LeggiStringaIni(const QString& key, const QString& def, const QString& section,
                        const QString& file)
{
    QString value;
    win::getProfileString(section, key, def, value, 2048, file);
    return value;
}

bool ScriviStringaIni(const QString& section, const QString& key, const QString& value,
                      const QString& file, QString* errore)
{
    return win::writeProfileString(section, key, value, file, errore);
}

bool ScriviStringheIni(const QString& section, const QList<std::pair<QString, QString>>& voci,
                       const QString& file, QString* errore)
{
    return win::writeProfileStrings(section, voci, file, errore);
}

void Cerca_Path_Vastro_ini(QString& Path_Vastro_Ini, QString& StampanteXcellarix)
{
    StampanteXcellarix = TipoProgramma == 10 ? QStringLiteral("Stampa Bolle Cellarix")
                                             : QStringLiteral("Stampe Cellarix");
    // Both results depend on globals, so TipoProgramma and CartellaWindows must hold their final
    // values before this call.
    const QString cartella = cartellaWindows();
    const win::ProfileSnapshot vastro(cartella + QStringLiteral("vastro.ini"));
    // Only "NO", in any letter case, selects the Windows folder; any other content leads to the
    // "Dir vastro" entry.
    const QString globale = vastro.value(QStringLiteral("AMBIENTE"), QStringLiteral("Configurazione globale"));
    if (globale.toUpper() == QLatin1String("NO"))
        Path_Vastro_Ini = cartella;
    else
        Path_Vastro_Ini = vastro.value(QStringLiteral("AMBIENTE"), QStringLiteral("Dir vastro"));
}

QString PercorsoDbVuoti()
{
    const QString ambiente = QStringLiteral("AMBIENTE");
    // Reassigned once PARPE.INI is reached; the lambda holds it by reference, so each message
    // names the file being read at that moment.
    QString file = cartellaWindows() + QStringLiteral("VASTRO.INI");
    // A file that is there and cannot be read (no plain file) is named with why, never read as missing.
    const auto illeggibile = [&file](const QString& perche) {
        return QString(kErroreLettura) + QStringLiteral(" nella lettura del file ") + win::displayPath(file) +
               QStringLiteral(": ") + perche + QStringLiteral(". Impossibile Proseguire");
    };
    try {
        const win::ProfileSnapshot vastro(file);
        if (!vastro.error().isEmpty())
            return illeggibile(vastro.error());
        const QString dirVastro = vastro.value(ambiente, QStringLiteral("Dir vastro"));
        // Val reads leading digits, so an absent or non-numeric node gives 0, which then counts as
        // node 1.
        int16_t nodo = vb::CInt(vb::Val(vastro.value(ambiente, QStringLiteral("NodoId"))));
        if (nodo == 0) nodo = 1;
        const QString azienda = vastro.value(ambiente, QStringLiteral("Codice Azienda")).trimmed();

        // Nothing is put between the two parts, so "Dir vastro" has to end with its own backslash.
        file = dirVastro + QStringLiteral("D_AZI\\") + azienda + QStringLiteral("PARPE.INI");
        const win::ProfileSnapshot parpe(file);
        if (!parpe.error().isEmpty())
            return illeggibile(parpe.error());
        const int16_t nodoArchivi = vb::CInt(vb::Val(parpe.value(ambiente, QStringLiteral("NodoIDUbicazioneArchivi"))));
        // The server section needs a non-zero match: archive node 1 with NodoId missing (taken as
        // 1) selects it, while archive node 0 or 2 selects the client one.
        const QString sezione = nodoArchivi != 0 && nodoArchivi == nodo ? QStringLiteral("Dir Archivi Server")
                                                                        : QStringLiteral("Dir Archivi Client");
        const QString archivi = parpe.value(sezione, QStringLiteral("Azienda"));
        // Here the separator is added: folder "C:\DATI" and company "01" give
        // "C:\DATI\VE01VUO.MDB".
        return archivi + QStringLiteral("\\VE") + azienda + QStringLiteral("VUO.MDB");
    } catch (const std::exception&) {
        return QString(kErroreLettura) + QStringLiteral(" nella lettura del file ") + win::displayPath(file) +
               QStringLiteral(". Impossibile Proseguire");
    }
}

bool isConfigError(const QString& text)
{
    return text.left(30) == kErroreLettura;
}

std::optional<QByteArray> LeggiCantinaIni(const QString& percorso, QString& illeggibile)
{
    illeggibile.clear();
    QFile file;
    QString perche;
    if (!win::apriPerLeggere(file, percorso, &perche)) {
        // errno still belongs to the failed open, so no other call may come between the two. A
        // missing file leaves illeggibile empty, which is how the caller tells it from an
        // unreadable one.
        if (errno != ENOENT)
            illeggibile = CantinaIniIlleggibile(percorso, perche);
        return std::nullopt;
    }
    QByteArray dati = file.readAll();
    // A read that fails part way would leave options unread: the file is refused as one that cannot be opened.
    if (file.error() != QFileDevice::NoError) {
        illeggibile = CantinaIniIlleggibile(percorso, win::causaErrore(file));
        return std::nullopt;
    }
    // An empty file returns an empty array, not nullopt.
    return dati;
}

QString CantinaIniIlleggibile(const QString& percorso, const QString& perche)
{
    return QStringLiteral("Il file ") + win::displayPath(percorso) + QStringLiteral(" non può essere letto: ") + perche +
           QStringLiteral(". Impossibile proseguire.");
}

}  // namespace cellarix
