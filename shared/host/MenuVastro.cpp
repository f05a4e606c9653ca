/*
 * Makes sure vastro.ini has a menu entry for a program, then checks that the configuration names a
 * data folder and an active company. The file's lines are scanned only to find the [MENU...]
 * sections; their values are read and written through the ini functions. The entry is added before
 * the configuration check, so it stays even when the result is false.
 */
#include "shared/host/MenuVastro.h"

#include "platform/ui/Ui.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <stdexcept>

namespace cellarix {

namespace {

const QString kTitolo = QStringLiteral("ANAGRAFICA ARTICOLI BEVANDE");

void ferma(const QString& testo)
{
    ui::messageBox(testo, kTitolo, ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace

bool CreaAggancioSuMenuVastro(const QString& Eseguibile, const QString& VoceMenu, const QString& separatore,
                              const QString& gruppo, const QString& cartellaProgramma)
{
    const QString fileIni = CartellaWindows + QStringLiteral("vastro.ini");
    QFile file;
    if (!win::apriPerLeggere(file, win::resolvePath(fileIni))) {
        ConfigurazioneVastroMancante();
        return false;
    }
    double massimo = 0;
    bool presente = false;
    const QStringList righe = cp1252::decode(file.readAll()).split(u'\n');
    file.close();
    for (QString riga : righe) {
        // Also drops the carriage return left by splitting at the line feed; the positions below
        // count on "]" being the last character.
        riga = riga.trimmed();
        if (!riga.startsWith(QLatin1String("[MENU")))
            continue;
        // "[MENU12]" has 8 characters, so 2 are taken from position 5: "12".
        const double n = vb::ValOZero(riga.mid(5, riga.size() - 6));
        if (n > massimo)
            massimo = n;
        const QString sezione = riga.mid(1, riga.size() - 2);
        const QString eseguibile = LeggiStringaIni(QStringLiteral("Eseguibile"), QString(), sezione, fileIni);
        // Compares the last eight characters, case included, so the folder does not matter.
        // Eseguibile must itself be eight characters long, otherwise no entry matches and a new
        // one is added at each call.
        if (!eseguibile.trimmed().isEmpty() && eseguibile.right(8) == Eseguibile) {
            presente = true;
            // The highest number may be incomplete after this, but it is used only when no entry
            // was found.
            break;
        }
    }
    if (!presente) {
        // One above the highest number, gaps left alone: with MENU1 and MENU3 the new section is
        // MENU4. The trim removes the blank Str puts before a positive number.
        const QString sezione = QStringLiteral("MENU") + vb::Str(massimo + 1).trimmed();
        // One rewrite of the file for the whole entry: a menu never finds half of it.
        ScriviStringheIni(sezione,
                          {{QStringLiteral("VoceMenu"), VoceMenu},
                           {QStringLiteral("Eseguibile"), cartellaProgramma + u'\\' + Eseguibile},
                           {QStringLiteral("Gruppo"), gruppo},
                           {QStringLiteral("Separatore"), separatore}},
                          fileIni);
    }
    return ConfigurazioneVastroAttiva(fileIni);
}

void ConfigurazioneVastroMancante()
{
    ferma(QStringLiteral("Il File di Configurazione VASTRO.INI Non Esiste. Impossibile Proseguire"));
}

// Stops at the first failing check, so the user sees one box at a time.
bool ConfigurazioneVastroAttiva(const QString& fileIni)
{
    if (LeggiStringaIni(QStringLiteral("Dir vastro"), QString(), QStringLiteral("AMBIENTE"), fileIni).trimmed().isEmpty()) {
        ferma(QStringLiteral("Non risulta la cartella di allocazione dei Files di Vastro. Impossibile Proseguire"));
        return false;
    }
    const QString azienda =
        LeggiStringaIni(QStringLiteral("Codice Azienda"), QString(), QStringLiteral("AMBIENTE"), fileIni).trimmed();
    // A code of "..." counts as no company chosen, like an empty one.
    if (azienda.isEmpty() || azienda == QLatin1String("...")) {
        ferma(QStringLiteral("Non risulta attiva nessuna Azienda. Impossibile Proseguire"));
        return false;
    }
    return true;
}

}  // namespace cellarix
