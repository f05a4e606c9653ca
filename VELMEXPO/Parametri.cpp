/*
 * Turns the parameter store into the values an export run works with. FileParametriDa finds the
 * store's path, ListaFornitori scans its raw text for the dealers to choose from, and
 * CaricaConcessionario fills the chosen dealer's structure through one Profilo snapshot. Which
 * keys are read depends on the layout code and on whether a document series is set. Loading can
 * also write: a layout 07 dealer with a blank template gets the default stored, after which the
 * snapshot is taken again.
 */
#include "VELMEXPO/Parametri.h"

#include "VELMEXPO/Formati.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <QFile>

#include <utility>

namespace cellarix::velmexpo {

// The leading bar shields the blank first field: modello trims the text, and without the guard
// those blanks would go and every later field would shift.
const QString kTBollaStd = QStringLiteral(
    "|  |            |B|   |1|      |  0|3|     0| 21|        |0|  5|                 1|      |    0|    0|      |1|0|   |   "
    "|                 0|                 0|                 0|                 0|                 0|                 0|     "
    "            0|        0|        0|        0|  |  0|  |01|  |      |      |          0|          0|     0|       0|    |"
    "     0|     0|2|1|1|1|1|                              |                              |                              |    "
    "             1|0|                              |                              |                              |           "
    "                   |                              |0|      |1|19990101|0");
const QString kRBollaStd = QStringLiteral(
    "|   |             |        | 21|            |  |                  |                 0|1|      |      |1|2|1|F|   |      "
    "                        |                              |N|     0|        |1|   |   |  |       1|        0|        0|B|  "
    "           15.39|        0|   |     1|0501001|   |     0|        0|        0| | | | | |   | |      |   | | | | | | | | | "
    "| | | |      |  |    |    |   |            |                  |           1|05|1|19990101|                    ");

namespace {

// The profile read once for a dealer's load, where each value read on its own would open and parse
// the whole file again for each of its two hundred keys.
class Profilo {
public:
    explicit Profilo(QString file) : file_(std::move(file)), letto_(file_) {}

    // A missing key and an empty one look the same to the callers: both give "".
    QString leggi(const QString& sezione, const QString& chiave) const
    {
        QString valore;
        letto_.get(sezione, chiave, QString(), valore, 2048);
        return valore;
    }

    // A value written through the profile functions, then the file read again.
    void scrivi(const QString& sezione, const QString& chiave, const QString& valore)
    {
        ScriviStringaIni(sezione, chiave, valore, file_);
        // The snapshot does not follow the file, so without this a later leggi would still see the
        // text from before the write.
        letto_ = win::ProfileSnapshot(file_);
    }

private:
    // Must stay declared before letto_: members are initialised in this order, and letto_ is built
    // from file_.
    QString file_;
    win::ProfileSnapshot letto_;
};

// A template as loaded: without surrounding blanks and its leading guard; a blank one is written anew.
QString modello(Profilo& profilo, const QString& sezione, const QString& chiave, const QString& predefinito)
{
    QString t = profilo.leggi(sezione, chiave).trimmed();
    if (t.isEmpty()) {
        profilo.scrivi(sezione, chiave, predefinito);
        // Trimmed as a stored template is, so the load that writes the default and the later ones
        // that read it return the same text.
        t = predefinito.trimmed();
    }
    // Drops the first character whatever it is, so a stored template has to begin with the guard:
    // "|  |0" gives "  |0".
    return t.mid(1);
}

}  // namespace

QString FileParametriDa(const QString& percorsoDbVuoti)
{
    if (isConfigError(percorsoDbVuoti))
        return QString();
    // Only a backslash separates folders here: "D:\ARCH\X.DAT" gives "D:\ARCH\VE__BREM.TXT", and a
    // bare file name gives "".
    const qsizetype barra = percorsoDbVuoti.lastIndexOf(QLatin1Char('\\'));
    if (barra < 0)
        return QString();
    return percorsoDbVuoti.left(barra) + QStringLiteral("\\VE__BREM.TXT");
}

QStringList ListaFornitori(const QString& FileParametri)
{
    QStringList elenco;
    QFile f;
    if (!win::apriPerLeggere(f, win::resolvePath(FileParametri)))
        return elenco;
    // The same key recurs in each dealer's section, so the lines are scanned directly instead of
    // asking the profile by section. The key with its equals sign is 16 characters, the 16 used
    // below, and must start the line.
    const QString chiave = QStringLiteral("Cod_Fornit_Brem=");
    for (QString riga : cp1252::decode(f.readAll()).split(QLatin1Char('\n'))) {
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        if (riga.left(16).compare(chiave, Qt::CaseInsensitive) != 0 || !riga.contains(QLatin1Char('|')))
            continue;
        // The key holds no bar, so the first one found is in the value: "123|NOME" becomes
        // "123-NOME", and further bars stay.
        riga[riga.indexOf(QLatin1Char('|'))] = QLatin1Char('-');
        elenco << riga.mid(16);
    }
    return elenco;
}

EsitoCaricamento CaricaConcessionario(const QString& file, Concessionario& p)
{
    Profilo profilo(file);
    p.ConcessionarioU = profilo.leggi(kSezioneGenerale, QStringLiteral("ConcessionarioU"));
    p.CodCliDaTelefon = profilo.leggi(kSezioneGenerale, QStringLiteral("CodCliDaTelefon")).toUpper();
    const QString sezione = kPrefissoSezione + p.CodConcessionario;
    // A section counts as existing only if this key is not blank; the test comes before any of the
    // dealer's own fields is changed.
    if (profilo.leggi(sezione, QStringLiteral("Cod_Fornit_Brem")).trimmed().isEmpty())
        return EsitoCaricamento::NonEsiste;
    p.CodiceTracciato = profilo.leggi(sezione, QStringLiteral("CodiceTracciato"));
    p.UnicoCli_Vastro = profilo.leggi(sezione, QStringLiteral("UnicoCli_Vastro"));
    p.SeconCli_Vastro = profilo.leggi(sezione, QStringLiteral("SeconCli_Vastro"));
    p.Nome_File_Bolle = profilo.leggi(sezione, QStringLiteral("Nome_File_Bolle")).trimmed();
    p.Rif_BollaVastro = profilo.leggi(sezione, QStringLiteral("Rif_BollaVastro")).trimmed();
    if (p.Rif_BollaVastro.isEmpty())
        p.Rif_BollaVastro = kRifBollaDefault;
    p.Tutti_Doc_Serie = profilo.leggi(sezione, QStringLiteral("Tutti_Doc_Serie")).trimmed();
    p.Tutti_Doc_Causa = profilo.leggi(sezione, QStringLiteral("Tutti_Doc_Causa")).trimmed();
    // MaxCli is the position of the last point of sale, not a count: -1 means none. The arrays are
    // not cleared, so only positions 0 to MaxCli belong to this load.
    p.MaxCli = -1;
    const bool l06 = p.CodiceTracciato == QLatin1String("06");
    const bool l07 = p.CodiceTracciato == QLatin1String("07");
    if (p.Tutti_Doc_Serie.isEmpty() && !l06 && !l07) {
        // Keys run from Cliente_Num_000 to Cliente_Num_199, as many as the arrays hold. Gaps are
        // closed up: with only 000 and 005 filled, they land in positions 0 and 1.
        for (int n = 0; n < 200; ++n) {
            const QString v = profilo.leggi(sezione, QStringLiteral("Cliente_Num_") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
            if (v.isEmpty())
                continue;
            // Chosen by the key's number, not the position reached: from 100 on the second
            // customer is the holder, provided its code has a value above zero.
            const QString titolare = n > 99 && vb::ValOZero(p.SeconCli_Vastro) > 0 ? p.SeconCli_Vastro : p.UnicoCli_Vastro;
            ++p.MaxCli;
            // Host code in the first six characters, a separator skipped, then eight for the
            // dealer's code: with holder "1001", "12    |A5" gives "100112" and "A5".
            p.PuntoVenditaVastro[size_t(p.MaxCli)] = titolare + QStringView(v).mid(0, 6).trimmed().toString();
            p.PuntoVenditaBrem[size_t(p.MaxCli)] = v.mid(7, 8).trimmed();
        }
        // An empty list is accepted when there is a main customer; a code worth zero counts as
        // none.
        if (vb::ValOZero(p.UnicoCli_Vastro) == 0 && p.MaxCli == -1)
            return EsitoCaricamento::SenzaPuntiVendita;
    } else if (l06) {
        // Layout 06 takes its zone from the key that holds the main customer in the other layouts.
        p.Cod_Zona = p.UnicoCli_Vastro.trimmed();
        p.Sep_Campo = profilo.leggi(sezione, QStringLiteral("Separator_Campo")).trimmed();
    } else if (l07) {
        p.Nm_File_Ori = profilo.leggi(sezione, QStringLiteral("Nome_File_Origine")).trimmed();
        p.Listino_Quote = profilo.leggi(sezione, QStringLiteral("Listino_Quote")).trimmed();
        p.Alfa_DDT = profilo.leggi(sezione, QStringLiteral("Alfa_Bolle_Quote")).trimmed();
        p.T_bolle_Std = modello(profilo, sezione, QStringLiteral("T_Bolla_Std"), kTBollaStd);
        p.R_bolle_Std = modello(profilo, sezione, QStringLiteral("R_Bolla_Std"), kRBollaStd);
    }
    return EsitoCaricamento::Caricato;
}

QString VocePuntoVendita(const QString& codVastro, const QString& codBrem, const QString& ragSoc)
{
    // These widths must agree with the cuts in CaricaConcessionario: 6 and a bar put the dealer's
    // code at position 7, where mid(7, 8) takes it.
    return Sinistra(codVastro, 6) + QLatin1Char('|') + Sinistra(codBrem, 8) + QLatin1Char('|') + Sinistra(ragSoc, 20);
}

}  // namespace cellarix::velmexpo
