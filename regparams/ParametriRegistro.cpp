/*
 * Reads and rewrites the progressives and parameters of a register, held either as fixed-column
 * lines in two sections of a text file or as one 14-character text. The file is reached through
 * righeFile, which makes a missing one first; campiAccise and campiVinificazione turn its lines
 * into fields, and the two Riscrivi functions turn fields back into lines through riscriviSezione.
 * Both Salva functions share salva, which compares and rewrites under one folder lock. The
 * contract common to reading and writing is the position: key in the first 21 characters, "=" as
 * the 22nd, value after it.
 */
#include "regparams/ParametriRegistro.h"

#include "platform/win/Windows.h"
#include "regparams/CantinaIni.h"
#include "regparams/FileRighe.h"
#include "shared/config/Configurazione.h"
#include "shared/text/VbText.h"

#include <QFileInfo>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace cellarix {

namespace {

// Folder of Cantina.ini: CartellaWindows when it is set, otherwise the result of DirWindows(). The
// callers append the file name directly, so either text has to end with a separator.
QString cartellaWindows()
{
    return CartellaWindows.isEmpty() ? DirWindows() : CartellaWindows;
}

// The deposit part of a key. Lines are matched on exactly 21 characters, which a name of 18 and a
// deposit of 3 fill; upper case is needed because ChiaveRiga gives upper case.
QString deposito3(const QString& deposito)
{
    return vb::padCut(deposito, 3).toUpper();
}

bool apreSezione(const QString& riga)
{
    return riga.trimmed().startsWith(QLatin1Char('['));
}

// Index of the section's header line, or -1.
qsizetype trovaSezione(const QStringList& righe, QLatin1StringView intestazione)
{
    // The first matching header wins, and a second section of the same name is not looked at. The
    // line is raised to upper case but intestazione is not, so callers must pass it in upper case,
    // as both kSezione constants are.
    for (qsizetype i = 0; i < righe.size(); ++i)
        if (righe[i].trimmed().toUpper() == intestazione)
            return i;
    return -1;
}

// The line number in 6 digits; a text that is no whole number is kept as typed.
QString numeroRiga(const QString& campo)
{
    const QString t = campo.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // toLongLong accepts a sign, so signed texts are turned away here: "42" becomes "000042",
    // while "-5" and an empty text come back unchanged.
    if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        return campo;
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// A value in the 10 characters of its column, padded with zeros on the left: "1234,5" becomes
// "1234.5" and then "00001234.5", and an empty field becomes ten zeros. right(10) keeps the tail,
// so a longer text loses its first characters; the form refuses one before it gets here.
QString valore10(const QString& campo)
{
    return (QStringLiteral("0000000000") + NumeroPerFile(campo.trimmed())).right(10);
}

// The lines of the parameter file, made from the default text when it is missing.
EsitoParametri righeFile(const QString& percorso, const QString& deposito, const QString& nn, QStringList& righe)
{
    if (percorso.isEmpty())
        return {false, QStringLiteral("percorso del file dei parametri non disponibile")};
    QString errore;
    // Creation comes before the read, so a first use finds the default values instead of failing.
    // deposito and nn matter only then: they name the keys of the default lines and do not filter
    // what is read.
    if (!CreaRigheFileSeManca(percorso, TestoParametriPredefinito(deposito, nn), &errore))
        return {false, win::displayPath(percorso) + QStringLiteral(": ") + errore};
    std::optional<QStringList> lette = LeggiRigheFile(percorso, &errore);
    if (!lette)
        return {false, win::displayPath(percorso) + QStringLiteral(": ") + errore};
    // righe is filled only on success; after a failure it holds what the caller passed in.
    righe = std::move(*lette);
    return {};
}

// One field on its way into a section. riscriviSezione sets trovata only for a voce that is
// written, so the functions that list missing lines test scritta along with it: a line passed over
// because its field was not chosen would otherwise look missing and be added a second time.
struct Voce {
    QString chiave;  // upper case, 21 characters
    QString valore;  // written from column 23
    bool trovata = false;
    bool scritta = true;  // a line of a voce not written stays as it is
};

// Rewrites the lines of one section that hold the keys of voci; mancanti() gives the lines to add at
// the end of the section (it sees which keys were found). A file without the section gains it at the end.
QStringList riscriviSezione(const QStringList& righe, QLatin1StringView intestazione, std::vector<Voce>& voci,
                            const std::function<QStringList()>& mancanti, const QStringList& sezioneNuova)
{
    const qsizetype inizio = trovaSezione(righe, intestazione);
    if (inizio < 0) {
        QStringList uscita = righe;
        // A blank line parts the new section from the text before it, unless the file is empty or
        // already ends with one.
        if (!uscita.isEmpty() && !uscita.last().trimmed().isEmpty())
            uscita.append(QString());
        uscita.append(QString(intestazione));
        uscita.append(sezioneNuova);
        return uscita;
    }
    QStringList uscita = righe.mid(0, inizio + 1);
    bool aperta = true;
    for (qsizetype i = inizio + 1; i < righe.size(); ++i) {
        const QString& riga = righe[i];
        // The next header closes the section, and the missing lines go in just before it, after
        // any blank lines that stand there. aperta then stays false and the rest is copied as it
        // is. This matters because both sections hold keys such as Progr_RigaDeposito, which must
        // not be rewritten in the wrong one.
        if (aperta && apreSezione(riga)) {
            uscita.append(mancanti());
            aperta = false;
        }
        if (aperta) {
            const QString chiave = ChiaveRiga(riga);
            bool cambiata = false;
            for (Voce& v : voci) {
                if (v.scritta && chiave == v.chiave) {
                    v.trovata = true;
                    // The first 22 characters are kept, so the key stays spelled as in the file:
                    // "Progr_RigaDeposito001=0" with the value "000042" becomes
                    // "Progr_RigaDeposito001=000042". A line that ends right after its key gets
                    // the "=" it lacks. A key that stands twice in the section is rewritten both
                    // times.
                    uscita.append((riga.size() >= 22 ? riga.left(22) : riga.left(21) + QLatin1Char('=')) + v.valore);
                    cambiata = true;
                    break;
                }
            }
            if (cambiata)
                continue;
        }
        uscita.append(riga);
    }
    // No header followed, so the section ran to the end of the file and its missing lines are
    // still to be added.
    if (aperta)
        uscita.append(mancanti());
    return uscita;
}

// Section lines from inizio+1 to the section's end.
template <typename F>
void perRigaDellaSezione(const QStringList& righe, QLatin1StringView intestazione, F&& f)
{
    const qsizetype inizio = trovaSezione(righe, intestazione);
    if (inizio < 0)
        return;
    // f returns true to go on to the next line and false to stop. Without the section f is not
    // called at all, so a reader's fields stay as they were before the call.
    for (qsizetype i = inizio + 1; i < righe.size() && !apreSezione(righe[i]); ++i)
        if (!f(righe[i]))
            return;
}

struct ChiaviVin {
    QString progr;  // as the file spells it
    QString data;
};

// The keys of a deposit's line number and last print date, for its general values or for one
// register. For deposit "001" and designation "R02" they are "Progr_RigaDep001Reg02" and
// "Data_U_Stampa001Reg02": the names are shorter than the general ones, so that deposit and
// register still end at 21 characters. Readers and rewriters raise them to upper case for
// matching.
ChiaviVin chiaviVin(const QString& deposito, const QString& designazione)
{
    const QString dep = deposito3(deposito);
    if (designazione.isEmpty())
        return {QStringLiteral("Progr_RigaDeposito") + dep, QStringLiteral("Data_Ultima_Stampa") + dep};
    const QString nn = designazione.right(2);
    return {QStringLiteral("Progr_RigaDep") + dep + QStringLiteral("Reg") + nn,
            QStringLiteral("Data_U_Stampa") + dep + QStringLiteral("Reg") + nn};
}

void scriviProgressivi(QString& progressivi, const CampiParametri& campi)
{
    // Zeros fill both parts on the left, which restores a date's lost leading zero: "1022016" and
    // line "42" give "01022016000042". Empty fields give 14 zeros.
    const QString data = (QStringLiteral("00000000") + campi[1]).right(8);
    const QString riga = (QStringLiteral("000000") + campi[0]).right(6);
    // An empty text (deposit record not read) becomes a whole one; a longer one keeps its tail.
    progressivi = data + riga + progressivi.mid(14);
}

}  // namespace

QString PercorsoParametriRegistri(QString* errore)
{
    const QString db = PercorsoDbVuoti();
    // On a configuration error db is itself the text to report. The length test also ensures that
    // something is left in front of "___PRW.TXT" once 10 characters are cut.
    if (isConfigError(db) || db.size() <= 10) {
        if (errore)
            *errore = db;
        return QString();
    }
    return db.left(db.size() - 10) + QStringLiteral("___PRW.TXT");
}

// Each key must come to 21 characters with the deposit and register in it, or the readers, which
// take values from position 22 counted from 0, would miss it. nn goes only into the two register
// lines of the winemaking section.
QStringList TestoParametriPredefinito(const QString& deposito, const QString& nn)
{
    const QString d = deposito3(deposito);
    return {
        QStringLiteral("[GESTIONE REGISTRI ACCISE]"),
        QStringLiteral("Val_Depos_Garanzia") + d + QStringLiteral("=0"),
        QStringLiteral("Val_Depos_UltimaSt") + d + QStringLiteral("=0"),
        QStringLiteral("Progr_RigaDeposito") + d + QStringLiteral("=0"),
        QStringLiteral("Data_Ultima_Stampa") + d + QStringLiteral("=0"),
        QStringLiteral("Percent_CalcoloAccisa=10"),
        QStringLiteral("Arrotondamento_Accisa=1000"),
        QStringLiteral("ParteAlfaNumerica_DAA= "),
        QStringLiteral("ParteAlfaNumerica_DAS="),
        QStringLiteral("ParteAlfaNumerica_XAB="),
        QStringLiteral("Codice_CausaleRientro=263"),
        QString(),
        QStringLiteral("[GESTIONE REGISTRI VINIFICAZIONE]"),
        QStringLiteral("Progr_RigaDeposito") + d + QStringLiteral("=0"),
        QStringLiteral("Data_Ultima_Stampa") + d + QStringLiteral("=0"),
        QStringLiteral("Progr_RigaDep") + d + QStringLiteral("Reg") + nn + QStringLiteral("=0"),
        QStringLiteral("Data_U_Stampa") + d + QStringLiteral("Reg") + nn + QStringLiteral("=0"),
        QStringLiteral("ParteAlfaNumerica_DAA="),
        QStringLiteral("ParteAlfaNumerica_DAS="),
        QStringLiteral("ParteAlfaNumerica_XAB="),
    };
}

namespace {

// Clears all ten fields and fills those whose line stands in the section; a field without a line
// stays empty. When a key stands twice the later line wins, since each match overwrites the field.
void campiAccise(const QStringList& righe, const QString& deposito, CampiParametri& campi)
{
    for (QString& c : campi)
        c.clear();
    const QString dep = deposito3(deposito);
    perRigaDellaSezione(righe, QLatin1StringView(kSezioneAccise), [&](const QString& riga) {
        const QString chiave = ChiaveRiga(riga);
        const QString resto = riga.mid(22);
        if (chiave == QLatin1String("VAL_DEPOS_GARANZIA") + dep)
            campi[5] = NumeroPerForm(resto);
        if (chiave == QLatin1String("VAL_DEPOS_ULTIMAST") + dep)
            campi[6] = NumeroPerForm(resto);
        if (chiave == QLatin1String("PROGR_RIGADEPOSITO") + dep)
            campi[0] = riga.mid(22, 6);
        if (chiave == QLatin1String("DATA_ULTIMA_STAMPA") + dep)
            campi[1] = resto;
        // Zero or unreadable text counts as not set and shows the default of 10. The default
        // applies only when the line exists.
        if (chiave == QLatin1String("PERCENT_CALCOLOACCISA"))
            campi[7] = ValoreNumerico(resto) == 0 ? QStringLiteral("10") : NumeroPerForm(resto);
        if (chiave == QLatin1String("ARROTONDAMENTO_ACCISA"))
            campi[8] = NumeroPerForm(resto);
        if (chiave == QLatin1String("PARTEALFANUMERICA_DAA")) {
            campi[2] = riga.mid(22, 1).trimmed();
            // For this kind a blank mark is kept as one space, as the default text stores it, and
            // not as an empty field like the two marks below.
            if (campi[2].isEmpty())
                campi[2] = QStringLiteral(" ");
        }
        if (chiave == QLatin1String("PARTEALFANUMERICA_DAS"))
            campi[3] = riga.mid(22, 1).trimmed();
        if (chiave == QLatin1String("PARTEALFANUMERICA_XAB"))
            campi[4] = riga.mid(22, 1).trimmed();
        if (chiave == QLatin1String("CODICE_CAUSALERIENTRO")) {
            const QString causale = riga.mid(22, 3);
            campi[9] = ValoreNumerico(causale) == 0 ? QStringLiteral("263") : causale;
        }
        return true;
    });
}

// Touches fields 0 to 4 alone and does not clear them, so the caller must do so first; otherwise a
// missing line would leave an old value in its field.
void campiVinificazione(const QStringList& righe, const QString& deposito, const QString& designazione,
                        CampiParametri& campi)
{
    const ChiaviVin chiavi = chiaviVin(deposito, designazione);
    const QString progr = chiavi.progr.toUpper();
    const QString data = chiavi.data.toUpper();
    perRigaDellaSezione(righe, QLatin1StringView(kSezioneVinificazione), [&](const QString& riga) {
        const QString chiave = ChiaveRiga(riga);
        if (chiave == progr)
            campi[0] = riga.mid(22, 6);
        // The date passes through a number, which drops its leading zero: "01022016" is read as
        // "1022016" and "00000000" as "0". The form accepts the 7-digit text for this reason.
        if (chiave == data)
            campi[1] = vb::Str(ValoreNumerico(riga.mid(22))).trimmed();
        if (chiave == QLatin1String("PARTEALFANUMERICA_DAA"))
            campi[2] = riga.mid(22, 1).trimmed();
        if (chiave == QLatin1String("PARTEALFANUMERICA_DAS"))
            campi[3] = riga.mid(22, 1).trimmed();
        if (chiave == QLatin1String("PARTEALFANUMERICA_XAB"))
            campi[4] = riga.mid(22, 1).trimmed();
        return true;
    });
}

// The form's save (SalvataggioParametri): from the read to the rename under the folder's lock, so
// that the progressives compared are those the rewrite goes over.
template <typename Leggi, typename Riscrivi>
SalvataggioParametri salva(const QString& percorso, const QString& deposito, const QString& nn,
                           const CampiParametri& letti, const CampiParametri& campi, std::span<const int> progressivi,
                           Leggi&& leggi, Riscrivi&& riscrivi)
{
    SalvataggioParametri s;
    CampiScelti scelti{};
    bool cambiato = false;
    // The assignment inside sets scelti for each field, and the bitwise "|=" does not stop at the
    // first difference. With no difference the save ends as a success before the file is locked or
    // read.
    for (size_t i = 0; i < campi.size(); ++i)
        cambiato |= scelti[i] = campi[i] != letti[i];
    if (!cambiato)
        return s;
    const win::FolderWriteLock blocco(win::resolvePath(percorso));
    QStringList righe;
    s.esito = righeFile(percorso, deposito, nn, righe);
    if (!s.esito.ok)
        return s;
    // The same decoder as the form's reading, so that equal stored values give equal texts and the
    // comparison below does not report a mere difference of form.
    leggi(righe, s.ora);
    // Progressives are compared even when the user changed another field: with "000041" in letti
    // and "000042" in the file, a new percentage alone is held back too and variati receives 0.
    for (const int i : progressivi)
        if (s.ora[size_t(i)] != letti[size_t(i)])
            s.variati << i;
    if (!s.variati.isEmpty())
        return s;
    QString errore;
    if (!ScriviRigheFile(percorso, riscrivi(righe, scelti), &errore))
        s.esito = {false, win::displayPath(percorso) + QStringLiteral(": ") + errore};
    return s;
}

}  // namespace

EsitoParametri LeggiParRegAcc(const QString& percorso, const QString& deposito, CampiParametri& campi)
{
    // Cleared before the file is touched, so a failed read leaves empty fields instead of those of
    // an earlier deposit.
    for (QString& c : campi)
        c.clear();
    QStringList righe;
    EsitoParametri esito = righeFile(percorso, deposito, QStringLiteral("01"), righe);
    if (!esito.ok)
        return esito;
    campiAccise(righe, deposito, campi);
    return {};
}

QStringList RiscriviSezioneAccise(const QStringList& righe, const QString& deposito, const CampiParametri& campi,
                                  const CampiScelti& scelti)
{
    const QString dep = deposito3(deposito);
    const QString garanzia = valore10(campi[5]);
    const QString ultimaSt = valore10(campi[6]);
    const QString riga = numeroRiga(campi[0]);
    // voci, nomi and campo run in parallel and must keep one order: voci holds the upper-case keys
    // to match, nomi the spelling for added lines, and campo the field that decides whether each
    // is written. Entry 0, the guarantee, belongs to field 5, for example.
    std::vector<Voce> voci = {
        {QStringLiteral("VAL_DEPOS_GARANZIA") + dep, garanzia},
        {QStringLiteral("VAL_DEPOS_ULTIMAST") + dep, ultimaSt},
        {QStringLiteral("PROGR_RIGADEPOSITO") + dep, riga},
        {QStringLiteral("DATA_ULTIMA_STAMPA") + dep, campi[1]},
        {QStringLiteral("PERCENT_CALCOLOACCISA"), NumeroPerFile(campi[7])},
        {QStringLiteral("ARROTONDAMENTO_ACCISA"), NumeroPerFile(campi[8])},
        {QStringLiteral("PARTEALFANUMERICA_DAA"), campi[2]},
        {QStringLiteral("PARTEALFANUMERICA_DAS"), campi[3]},
        {QStringLiteral("PARTEALFANUMERICA_XAB"), campi[4]},
        {QStringLiteral("CODICE_CAUSALERIENTRO"), campi[9]},
    };
    const QStringList nomi = {QStringLiteral("Val_Depos_Garanzia") + dep, QStringLiteral("Val_Depos_UltimaSt") + dep,
                              QStringLiteral("Progr_RigaDeposito") + dep, QStringLiteral("Data_Ultima_Stampa") + dep,
                              QStringLiteral("Percent_CalcoloAccisa"),    QStringLiteral("Arrotondamento_Accisa"),
                              QStringLiteral("ParteAlfaNumerica_DAA"),    QStringLiteral("ParteAlfaNumerica_DAS"),
                              QStringLiteral("ParteAlfaNumerica_XAB"),    QStringLiteral("Codice_CausaleRientro")};
    // The field of each voce.
    const int campo[] = {5, 6, 0, 1, 7, 8, 2, 3, 4, 9};
    for (size_t i = 0; i < voci.size(); ++i)
        voci[i].scritta = scelti[size_t(campo[i])];
    const auto linea = [&](size_t i) { return nomi[qsizetype(i)] + QLatin1Char('=') + voci[i].valore; };
    const auto mancanti = [&] {
        QStringList r;
        // A guarantee typed for a deposit that has no line for it yet is stored, not dropped.
        if (voci[0].scritta && !voci[0].trovata && !campi[5].trimmed().isEmpty())
            r.append(linea(0));
        if (voci[1].scritta && !voci[0].trovata && !voci[1].trovata)
            r.append(linea(1));
        for (size_t i : {size_t(2), size_t(3)})
            if (voci[i].scritta && !voci[i].trovata)
                r.append(linea(i));
        return r;
    };
    // Used only when the file lacks the section. It then receives all ten lines, whatever scelti
    // holds.
    QStringList nuova;
    for (size_t i = 0; i < voci.size(); ++i)
        nuova.append(linea(i));
    return riscriviSezione(righe, QLatin1StringView(kSezioneAccise), voci, mancanti, nuova);
}

// Writes all ten fields without comparing them with what was read before; SalvaParRegAcc is the
// way that detects a change made by another program.
EsitoParametri ScriviParRegAcc(const QString& percorso, const QString& deposito, const CampiParametri& campi)
{
    // From the read to the rename: a change written in between (a register's completion) would be
    // put back.
    const win::FolderWriteLock blocco(win::resolvePath(percorso));
    QStringList righe;
    EsitoParametri esito = righeFile(percorso, deposito, QStringLiteral("01"), righe);
    if (!esito.ok)
        return esito;
    QString errore;
    if (!ScriviRigheFile(percorso, RiscriviSezioneAccise(righe, deposito, campi), &errore))
        return {false, win::displayPath(percorso) + QStringLiteral(": ") + errore};
    return {};
}

SalvataggioParametri SalvaParRegAcc(const QString& percorso, const QString& deposito, const CampiParametri& letti,
                                    const CampiParametri& campi)
{
    return salva(
        percorso, deposito, QStringLiteral("01"), letti, campi, kProgressiviAccise,
        [&](const QStringList& righe, CampiParametri& ora) { campiAccise(righe, deposito, ora); },
        [&](const QStringList& righe, const CampiScelti& scelti) {
            return RiscriviSezioneAccise(righe, deposito, campi, scelti);
        });
}

EsitoParametri LeggiParRegVin(const QString& percorso, const QString& deposito, QString& designazione,
                              int16_t& primaLettura, CampiParametri& campi)
{
    for (int i = 0; i <= 4; ++i)
        campi[i].clear();
    // "R02" gives "02". The number serves only to name the register lines of a file that has to be
    // made.
    const QString nn = designazione.isEmpty() ? QStringLiteral("01") : designazione.mid(1, 2);
    QStringList righe;
    EsitoParametri esito = righeFile(percorso, deposito, nn, righe);
    if (!esito.ok)
        return esito;
    const QLatin1StringView sezione(kSezioneVinificazione);

    // primaLettura is set only after the file was read, so a failed attempt leaves the search to
    // the next call.
    if (designazione.isEmpty() && primaLettura == 0) {
        // The first date line of any deposit with a date decides which register was printed last.
        primaLettura = 1;
        perRigaDellaSezione(righe, sezione, [&](const QString& riga) {
            if (riga.left(6).toUpper() != QLatin1String("DATA_U"))
                return true;
            campi[1] = riga.mid(22);
            if (ValoreNumerico(campi[1]) == 0)
                return true;
            // "DATA_U" begins both kinds of date key, and the first 18 characters tell them apart:
            // a general line leaves the designation empty, while "Data_U_Stampa001Reg02" gives
            // "R02" from positions 19 and 20.
            designazione = riga.left(18).toUpper() == QLatin1String("DATA_ULTIMA_STAMPA")
                               ? QString()
                               : QStringLiteral("R") + riga.mid(19, 2);
            return false;
        });
    }

    campiVinificazione(righe, deposito, designazione, campi);
    return {};
}

QStringList RiscriviSezioneVinificazione(const QStringList& righe, const QString& deposito,
                                         const QString& designazione, const CampiParametri& campi,
                                         const CampiScelti& scelti)
{
    const ChiaviVin chiavi = chiaviVin(deposito, designazione);
    std::vector<Voce> voci = {
        {chiavi.progr.toUpper(), numeroRiga(campi[0])},
        {chiavi.data.toUpper(), campi[1]},
        {QStringLiteral("PARTEALFANUMERICA_DAA"), campi[2]},
        {QStringLiteral("PARTEALFANUMERICA_DAS"), campi[3]},
        {QStringLiteral("PARTEALFANUMERICA_XAB"), campi[4]},
    };
    const QStringList nomi = {chiavi.progr, chiavi.data, QStringLiteral("ParteAlfaNumerica_DAA"),
                              QStringLiteral("ParteAlfaNumerica_DAS"), QStringLiteral("ParteAlfaNumerica_XAB")};
    // Here voci stand in the order of fields 0 to 4, so scelti is indexed directly, without the
    // mapping the excise section needs.
    for (size_t i = 0; i < voci.size(); ++i)
        voci[i].scritta = scelti[i];
    const auto linea = [&](size_t i) { return nomi[qsizetype(i)] + QLatin1Char('=') + voci[i].valore; };
    const auto mancanti = [&] {
        QStringList r;
        for (size_t i : {size_t(0), size_t(1)})
            if (voci[i].scritta && !voci[i].trovata)
                r.append(linea(i));
        return r;
    };
    QStringList nuova;
    for (size_t i = 0; i < voci.size(); ++i)
        nuova.append(linea(i));
    return riscriviSezione(righe, QLatin1StringView(kSezioneVinificazione), voci, mancanti, nuova);
}

EsitoParametri ScriviParRegVin(const QString& percorso, const QString& deposito, const QString& designazione,
                               const CampiParametri& campi)
{
    // From the read to the rename: a change written in between (a register's completion) would be
    // put back.
    const win::FolderWriteLock blocco(win::resolvePath(percorso));
    QStringList righe;
    const QString nn = designazione.isEmpty() ? QStringLiteral("01") : designazione.mid(1, 2);
    EsitoParametri esito = righeFile(percorso, deposito, nn, righe);
    if (!esito.ok)
        return esito;
    QString errore;
    if (!ScriviRigheFile(percorso, RiscriviSezioneVinificazione(righe, deposito, designazione, campi), &errore))
        return {false, win::displayPath(percorso) + QStringLiteral(": ") + errore};
    return {};
}

SalvataggioParametri SalvaParRegVin(const QString& percorso, const QString& deposito, const QString& designazione,
                                    const CampiParametri& letti, const CampiParametri& campi)
{
    return salva(
        percorso, deposito, designazione.isEmpty() ? QStringLiteral("01") : designazione.mid(1, 2), letti, campi,
        kProgressiviDeposito,
        [&](const QStringList& righe, CampiParametri& ora) {
            // Starts from letti because this section holds nothing for fields 5 to 9. Fields 0 to
            // 4 are then emptied, as LeggiParRegVin does, so that a missing line compares as empty
            // and not as unchanged.
            ora = letti;
            for (int i = 0; i <= 4; ++i)
                ora[size_t(i)].clear();
            campiVinificazione(righe, deposito, designazione, ora);
        },
        [&](const QStringList& righe, const CampiScelti& scelti) {
            return RiscriviSezioneVinificazione(righe, deposito, designazione, campi, scelti);
        });
}

// "01022016000042" gives the date "01022016" and the line "000042". A text too short leaves the
// fields empty, and the other eight are not touched.
void LeggiParRegImb(const QString& progressivi, CampiParametri& campi)
{
    campi[1] = progressivi.mid(0, 8);
    campi[0] = progressivi.mid(8, 6);
}

void ScriviParRegImb(QString& progressivi, const CampiParametri& campi)
{
    scriviProgressivi(progressivi, campi);
}

void LeggiParRegCom(const QString& progressivi, CampiParametri& campi, QString& stampaRiga2)
{
    LeggiParRegImb(progressivi, campi);
    stampaRiga2 = LeggiStringaIni(QStringLiteral("STAMPA_RIGA2_SU_R_COM"), QString(),
                                  QStringLiteral("STAMPA REGISTRI CANTINA"), cartellaWindows() + QStringLiteral("Cantina.ini"));
}

void ScriviStampaRiga2(const QString& stampaRiga2)
{
    // The profile write would otherwise make a one-key options file out of a missing one.
    ScriviCantinaIniPredefinito();
    ScriviStringaIni(QStringLiteral("STAMPA REGISTRI CANTINA"), QStringLiteral("STAMPA_RIGA2_SU_R_COM"), stampaRiga2,
                     cartellaWindows() + QStringLiteral("Cantina.ini"));
}

// The option goes to the options file at once, while the progressives only change in the caller's
// text, which the caller has to store.
void ScriviParRegCom(QString& progressivi, const CampiParametri& campi, const QString& stampaRiga2)
{
    ScriviStampaRiga2(stampaRiga2);
    scriviProgressivi(progressivi, campi);
}

}  // namespace cellarix
