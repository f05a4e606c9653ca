/*
 * Enters the suite's programs in two ini files of the host program. The list from ProgrammiSuite
 * fixes which [MENUn] section of vastro.ini belongs to which program; RegistraVociMenu reads the
 * whole file first, then moves other programs' entries out of those numbers, and last writes the
 * suite's missing ones. RegistraDocaddon works apart from that and appends one block to
 * vastrovb.ini unless the program's section is there already. Folders are joined to file names as
 * they stand, so they must end with a separator.
 */
#include "VELMEDIT/Installazione.h"

#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/host/MenuVastro.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <stdexcept>

namespace cellarix::velmedit {

namespace {

struct Voce {
    QString voce, eseguibile, gruppo, separatore;
};

// Stops at the first key that fails, so a section can be left with only some of its four keys.
bool scrivi(int numero, const Voce& v, const QString& fileIni, QString* errore)
{
    const QString sezione = QStringLiteral("MENU") + QString::number(numero);
    return win::writeProfileString(sezione, QStringLiteral("VoceMenu"), v.voce, fileIni, errore) &&
           win::writeProfileString(sezione, QStringLiteral("Eseguibile"), v.eseguibile, fileIni, errore) &&
           win::writeProfileString(sezione, QStringLiteral("Gruppo"), v.gruppo, fileIni, errore) &&
           win::writeProfileString(sezione, QStringLiteral("Separatore"), v.separatore, fileIni, errore);
}

// Ends without a full stop, because the callers add one and then a line on the consequence for the
// user.
QString NonScritto(const QString& cosa, const QString& percorso, const QString& errore)
{
    return QStringLiteral("Impossibile scrivere ") + cosa + QStringLiteral(" nel file ") + win::displayPath(percorso) +
           QStringLiteral(": ") + errore;
}

}  // namespace

// The order matters: the entry at index i is registered as section MENU i+1, so a program inserted
// in the middle shifts the numbers of those after it. Names must have eight characters, the length
// RegistraVociMenu cuts from a stored path. A type other than 0 and 1 gives an empty list, and
// then no entry is moved or written.
QList<ProgrammaSuite> ProgrammiSuite(int16_t tipoInstallazione)
{
    if (tipoInstallazione == 0)
        return {
            {QStringLiteral("VELMEDIT"), QStringLiteral("Anagrafica Articoli Bevande"), QStringLiteral("1")},
            {QStringLiteral("VELMRTRA"), QStringLiteral("Registro di Commercializzazione"), QStringLiteral("0")},
            {QStringLiteral("VELMRSTP"), QStringLiteral("Registro Contrassegni Iva"), QStringLiteral("0")},
            {QStringLiteral("VELMRBOT"), QStringLiteral("Registro di Imbottigliamento"), QStringLiteral("0")},
            {QStringLiteral("VELMLART"), QStringLiteral("Stampe Parametriche Articoli"), QStringLiteral("0")},
            {QStringLiteral("VELMEMPT"), QStringLiteral("Gestione Vuoti"), QStringLiteral("1")},
            {QStringLiteral("VELMPEMP"), QStringLiteral("Stampa/Manutenzione Vuoti"), QStringLiteral("0")},
            {QStringLiteral("VELMREXC"), QStringLiteral("Registro Merci In Sospensione di Accisa"), QStringLiteral("1")},
            {QStringLiteral("VELMRMAK"), QStringLiteral("Registro Di Vinificazione"), QStringLiteral("0")},
            {QStringLiteral("VELMPDOC"), QStringLiteral("Stampa DDA/DAS/Etichette Colli"), QStringLiteral("0")},
            {QStringLiteral("VELMCOPS"), QStringLiteral("Gestione della Produzione"), QStringLiteral("0")},
            {QStringLiteral("VELMSTAT"), QStringLiteral("Assegnazioni Agenti/Statistiche"), QStringLiteral("0")},
            {QStringLiteral("VELMLPAR"), QStringLiteral("Stampe Parametriche Cli/For"), QStringLiteral("0")},
            {QStringLiteral("VELMTOOL"), QStringLiteral("Utilità varie di Cellarix"), QStringLiteral("0")},
        };
    if (tipoInstallazione == 1)
        return {
            {QStringLiteral("VELMEDIT"), QStringLiteral("Anagrafica Articoli"), QStringLiteral("1")},
            {QStringLiteral("VELMEMPT"), QStringLiteral("Gestione Vuoti"), QStringLiteral("0")},
            {QStringLiteral("VELMPEMP"), QStringLiteral("Stampa/Manutenzione Vuoti"), QStringLiteral("0")},
            {QStringLiteral("VELMTOOL"), QStringLiteral("Creazione/Variazione Articoli-Listini"), QStringLiteral("0")},
            {QStringLiteral("VELMSTAT"), QStringLiteral("Gestione Statistiche"), QStringLiteral("0")},
            {QStringLiteral("VELMLART"), QStringLiteral("Stampe Parametriche Articoli"), QStringLiteral("0")},
            {QStringLiteral("VELMLPAR"), QStringLiteral("Stampe Parametriche Cli/For"), QStringLiteral("0")},
        };
    return {};
}

// Once the file has been read, the result is that of ConfigurazioneVastroAttiva, even after a
// failed write. Such a failure shows only in nonScritte, which may be null and is not touched on
// success.
bool RegistraVociMenu(const QString& cartellaWindows, const QString& cartellaProgramma, int16_t tipoInstallazione,
                      QString* nonScritte)
{
    const QList<ProgrammaSuite> programmi = ProgrammiSuite(tipoInstallazione);
    const int conta = int(programmi.size());
    const QString fileIni = cartellaWindows + QStringLiteral("vastro.ini");
    QFile file;
    if (!win::apriPerLeggere(file, win::resolvePath(fileIni))) {
        ConfigurazioneVastroMancante();
        return false;
    }
    const QStringList righe = cp1252::decode(file.readAll()).split(u'\n');
    file.close();

    QList<bool> presente(conta, false);
    QSet<int> occupati;        // every section number the file holds
    QList<Voce> daSpostare;    // other programs' entries under the suite's numbers, in file order
    QSet<int> esaminati;
    for (QString riga : righe) {
        riga = riga.trimmed();
        if (!riga.startsWith(QLatin1String("[MENU")) || riga.size() < 6)
            continue;
        // Drops "[MENU" and the closing bracket: "[MENU12]" has 8 characters, so 2 are taken from
        // position 5.
        const double valore = vb::ValOZero(riga.mid(5, riga.size() - 6));
        // The upper bound keeps the conversion to int below within range.
        if (valore < 1 || valore > 1e9 || valore != std::floor(valore))
            continue;
        const int n = int(valore);
        // Noted before the filter on conta, because sections above the suite's numbers must be
        // known when a free one is sought.
        occupati.insert(n);
        // A heading that occurs twice is examined once, or its entry would be moved twice.
        if (n > conta || esaminati.contains(n))
            continue;
        esaminati.insert(n);
        const QString sezione = riga.mid(1, riga.size() - 2);
        const QString eseguibile = LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), sezione, fileIni);
        // Without a program there is nothing to keep: the number counts as not present and is
        // overwritten below.
        if (eseguibile.isEmpty())
            continue;
        // The suite's entries are written as folder plus name without extension, so the last eight
        // characters are the name.
        const QString nome = eseguibile.right(8);
        if (nome == programmi[n - 1].programma) {
            presente[n - 1] = true;
            continue;
        }
        // A suite program under another's number is not moved, since its own number is seen to
        // below. With type 0, VELMEMPT found in MENU2 gives way to VELMRTRA and has its place in
        // MENU6.
        bool dellaSuite = false;
        for (const ProgrammaSuite& p : programmi)
            dellaSuite = dellaSuite || p.programma == nome;
        if (!dellaSuite)
            daSpostare.append({LeggiStringaIni(QStringLiteral("VoceMenu"), QString(), sezione, fileIni), eseguibile,
                               LeggiStringaIni(QStringLiteral("Gruppo"), QString(), sezione, fileIni),
                               LeggiStringaIni(QStringLiteral("Separatore"), QString(), sezione, fileIni)});
    }

    // Each moved entry is written to a free number before its old section is overwritten: a failure
    // in between leaves it in both places, never in none.
    bool scritto = true;
    QString errore;
    // The search starts just above the suite's numbers and only goes up. With 14 programs and
    // sections 1 to 16 in use, the first moved entry goes to 17.
    int libero = conta;
    for (const Voce& v : daSpostare) {
        do
            ++libero;
        while (occupati.contains(libero));
        occupati.insert(libero);
        // After a failure nothing more is written, and the loop over the suite's programs does not
        // start, so an entry that could not be copied is not overwritten.
        scritto = scritto && scrivi(libero, v, fileIni, &errore);
    }
    // Entries already in place are skipped and keep whatever texts they have.
    for (int i = 0; scritto && i < conta; ++i)
        if (!presente[i])
            scritto = scrivi(i + 1,
                             {programmi[i].voce, cartellaProgramma + programmi[i].programma, QStringLiteral("Ruvi"),
                              programmi[i].separatore},
                             fileIni, &errore);
    if (!scritto && nonScritte)
        *nonScritte = NonScritto(QStringLiteral("le voci di menu dei programmi Cellarix"), fileIni, errore) +
                      QStringLiteral(".\r\nI programmi non compaiono nel menu di Vastro.");

    return ConfigurazioneVastroAttiva(fileIni);
}

bool RegistraDocaddon(const QString& cartellaWindows, const QString& cartellaProgramma,
                      const QString& tipoInputDiDefault, QString* errore)
{
    const QString percorso = win::resolvePath(cartellaWindows + QStringLiteral("vastrovb.ini"));
    const auto rifiuta = [&](const QString& perche) {
        if (errore)
            *errore = NonScritto(QStringLiteral("il collegamento del programma VELMADOC"), percorso, perche) +
                      QStringLiteral(".\r\nIl programma non viene avviato dall'inserimento dei documenti.");
        return false;
    };
    QByteArray contenuto;
    QFile file;
    QString perche;
    // ENOENT means there is no file yet, and the block will start a new one. On another error the
    // old contents are unknown, and going on would replace them with the block alone.
    if (win::apriPerLeggere(file, percorso, &perche) || errno != ENOENT) {
        if (!file.isOpen())
            return rifiuta(perche);
        contenuto = file.readAll();
        file.close();
        // The program's own section marks the whole job as done, so a second call adds nothing.
        // The decoded text serves this search only; the bytes as read are what is written back.
        for (const QString& riga : cp1252::decode(contenuto).split(u'\n'))
            if (riga.trimmed().compare(QLatin1String("[Vasocx321.VELMADOC]"), Qt::CaseInsensitive) == 0)
                return true;
    }
    QStringList blocco;
    const QStringList sezioni{QStringLiteral("Gestione Bolle"), QStringLiteral("Fattura/Nota credito"),
                              QStringLiteral("Ordini/Impegni"), QStringLiteral("Bolla da Impegni"),
                              QStringLiteral("Fattura da impegni")};
    for (const QString& s : sezioni) {
        // With default input type "7" the orders section gets no link; the other four still do.
        if (s == QLatin1String("Ordini/Impegni") && tipoInputDiDefault == QLatin1String("7"))
            continue;
        blocco << u'[' + s + u']' << QStringLiteral("Collegamento1=Vasocx321.VELMADOC") << QString();
    }
    blocco << QStringLiteral("[Vasocx321.VELMADOC]") << QStringLiteral("CollegatoA=Gestione Bolle")
           << QStringLiteral("NomeProgramma=") + cartellaProgramma.toUpper() + QStringLiteral("VELMADOC.EXE")
           << QStringLiteral("ModalitaMessaggi=ModoDiretto") << QStringLiteral("32Bit=Si") << QStringLiteral("OS_NT=Si")
           << QStringLiteral("SincronizzaEventiNT=NO") << QStringLiteral("hWndCtrl=")
           << QStringLiteral("FocusSuAperturaPrg = NO") << QStringLiteral("FocusSuChiusuraPrg = NO")
           << QStringLiteral("FocusSuToolbarPrg = NO") << QStringLiteral("FocusSuListaPrg = SI")
           << QStringLiteral("FocusUscitaCodart = NO");
    // A last line without its line end would run into the block's first line.
    if (!contenuto.isEmpty() && !contenuto.endsWith('\n'))
        contenuto += "\r\n";
    contenuto += cp1252::encode(blocco.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Old contents and block go out together, because this call writes the whole file and does not
    // append.
    if (!win::writeWholeFile(percorso, contenuto, &perche))
        return rifiuta(perche);
    return true;
}

}  // namespace cellarix::velmedit
