/*
 * Reads and rewrites the register options held in CANTINA.INI, where a value is found by its
 * column and not by parsing. Loading goes from the file's lines through the key matches to the
 * form's controls, with the default text written first when the file is missing. Saving reads the
 * file again under a lock, replaces the managed lines with values built from the controls and
 * writes the whole file back. The read-only class serves other readers of the same lines. Both
 * directions share the 21-character key and the value column, so a change of layout must be made
 * in both.
 */
#include "regparams/CantinaIni.h"

#include "platform/win/Windows.h"
#include "regparams/FileRighe.h"
#include "shared/config/Configurazione.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace cellarix {

namespace {


// CartellaWindows, when filled, takes the place of the system's answer.
QString cartellaWindows()
{
    return CartellaWindows.isEmpty() ? DirWindows() : CartellaWindows;
}

// Pads on the left and cuts to the last n characters: with "000" and n = 3, "7" gives "007" and
// "12345" gives "345".
QString destra(const QString& riempimento, const QString& testo, int n)
{
    return (riempimento + testo).right(n);
}

// value(n) of a key line: the upper case of n characters from column 23.
QString valore(const QString& riga, int n)
{
    // Index 22 is column 23. A line that stops earlier yields a shorter or empty text, so the
    // comparisons with "SI" and "NO" need no length check.
    return riga.mid(22, n).toUpper();
}

// The document selection of a key line, read from columns n (number), a (alpha part), c (causal).
void leggiSelezione(ControlliOpzioni& c, const QString& riga, int n, int a, int cau)
{
    // Columns are counted from 1. In "SFleggaRegistriCantin=SI000012A025" the number starts at 25,
    // the letter is at 31 and the causal starts at 32, giving "000012", "A" and "025". Zero or
    // blank parts leave their text box as it was.
    const QString numero = riga.mid(n - 1, 6).toUpper();
    if (ValoreNumerico(numero) != 0)
        c.ImpostaTesto(2, numero);
    const QString alfa = riga.mid(a - 1, 1).toUpper();
    if (!alfa.trimmed().isEmpty())
        c.ImpostaTesto(3, alfa);
    const QString causale = riga.mid(cau - 1, 3).toUpper();
    if (ValoreNumerico(causale) != 0)
        c.ImpostaTesto(4, causale);
}

// Lines are applied in file order, so a repeated key overwrites what an earlier one set. A leading
// ";" shifts the key by one character, so a disabled line matches none of the names below.
void leggiRighe(ControlliOpzioni& c, const QStringList& righe)
{
    for (const QString& riga : righe) {
        const QString chiave = ChiaveRiga(riga);
        if (chiave == QLatin1String("FLEGGA_SCHEDEARTICOLI"))
            c.ImpostaSpunta(0, valore(riga, 2) == QLatin1String("SI"));
        // Here whatever is not "NO" ticks the box, a missing value included; for the key above,
        // whatever is not "SI" clears it.
        if (chiave == QLatin1String("SFLEGGASCHEDEARTICOLI"))
            c.ImpostaSpunta(1, valore(riga, 2) != QLatin1String("NO"));
        if (chiave == QLatin1String("SFLEGGAREGISTRICANTIN") || chiave == QLatin1String("FLEGGA_REGISTRICANTIN")) {
            // The two keys differ in their check box but share text boxes 2 to 4, so when both are
            // on, the later line's non-blank, non-zero parts prevail.
            const int indice = chiave.startsWith(QLatin1Char('S')) ? 2 : 3;
            if (valore(riga, 2) == QLatin1String("SI")) {
                // Ticked before the texts are enabled and filled, because the form's click rules
                // may run on this change.
                c.ImpostaSpunta(indice, true);
                for (int i = 2; i <= 4; ++i)
                    c.AbilitaTesto(i);
                leggiSelezione(c, riga, 25, 31, 32);
            } else {
                c.ImpostaSpunta(indice, false);
            }
        }
        if (chiave == QLatin1String("AZZERAMOVIMENTICANTIN")) {
            c.ImpostaSpunta(4, valore(riga, 2) == QLatin1String("SI"));
            c.AbilitaTesto(4);
            // No document number is stored with this key: the causal follows "SI" directly, in
            // columns 25 to 27, as in "SI025".
            const QString causale = riga.mid(24, 3).toUpper();
            if (ValoreNumerico(causale) != 0)
                c.ImpostaTesto(4, causale);
        }
        if (chiave == QLatin1String("AZZERAMOVIMENTIDEPOSI")) {
            // There is no SI or NO here: a deposit that isn't blank is itself the tick.
            const QString deposito = valore(riga, 3);
            if (!deposito.trimmed().isEmpty()) {
                c.ImpostaSpunta(5, true);
                for (int i = 2; i <= 5; ++i)
                    c.AbilitaTesto(i);
                // The deposit takes three columns where "SI" takes two, so the selection starts
                // one column further on: in "AzzeraMovimentiDeposi=001000012A025" the number
                // starts at 26, the letter is at 32 and the causal starts at 33.
                leggiSelezione(c, riga, 26, 32, 33);
                c.ImpostaTesto(5, deposito);
            } else {
                c.ImpostaSpunta(5, false);
            }
        }
        if (chiave == QLatin1String("STAMPA_REGISTRICANTIN"))
            c.ImpostaSpunta(6, valore(riga, 2) == QLatin1String("SI"));
        if (chiave == QLatin1String("DEPOSITODILAVOROORDIN")) {
            const QString deposito = valore(riga, 3);
            if (!deposito.trimmed().isEmpty()) {
                c.AbilitaTesto(0);
                c.ImpostaTesto(0, deposito);
            }
        }
        if (chiave == QLatin1String("RAGGR_MOV_CON_CAUSALE")) {
            c.AbilitaTesto(1);
            // Set even when the value is blank, so a later empty line clears what an earlier one
            // put in.
            c.ImpostaTesto(1, valore(riga, 3));
        }
    }
}

// A key line's first 22 characters, "=" supplied when the line stops short of it.
QString testaRiga(const QString& riga)
{
    // Callers pass a line whose key has matched, so its 21 characters are there. Keeping them from
    // the line preserves the user's own upper and lower case.
    return riga.size() >= 22 ? riga.left(22) : riga.left(21) + QLatin1Char('=');
}

}  // namespace

QString PercorsoCantinaIni()
{
    // The name is joined on directly, so the folder must already end with its separator.
    return win::resolvePath(cartellaWindows() + QStringLiteral("CANTINA.INI"));
}

const QStringList& TestoCantinaIniPredefinito()
{
    // Built on the first call and then shared by reference. The explanatory sentences are ordinary
    // lines of the file; their first 21 characters equal no key, so the readers pass over them. A
    // key line without ";" is in force from the start, such as "Flegga_SchedeArticoli=SI".
    static const QStringList testo = {
        QStringLiteral("[STAMPA REGISTRI CANTINA]"),
        QStringLiteral("eliminare il ; per definire il Deposito di lavoro che verra' proposto sui registri di cantina"),
        QStringLiteral("DepositoDiLavoroOrdin=000"),
        QString(),
        QStringLiteral("eliminare il ; per mantenere i movimenti di magazzino da stampare sulle schede articoli"),
        QStringLiteral("Flegga_SchedeArticoli=SI"),
        QString(),
        QStringLiteral("eliminare il ; per riattivare la stampa dei movimenti di magazzino sulle schede articoli"),
        QStringLiteral(";SFleggaSchedeArticoli=NO"),
        QString(),
        QStringLiteral("eliminare il ; per riattivare la stampa dei movimenti sui registri di cantina"),
        QStringLiteral(";SFleggaRegistriCantin=NO000000 000"),
        QString(),
        QStringLiteral("eliminare il ; per disattivare la stampa dei movimenti sui registri di cantina"),
        QStringLiteral(";Flegga_RegistriCantin=NO000000 000"),
        QString(),
        QStringLiteral("eliminare il ; per cancellare i movimenti generati dalla stampa dei registri"),
        QStringLiteral(";AzzeraMovimentiCantin=NO"),
        QString(),
        QStringLiteral("eliminare il ; per ripulire sui movimenti con codice valuta=0 i campi CAMBIO,VALUTA,VALMOV"),
        QStringLiteral(";AzzeraCodiceCambioVal=SI"),
        QString(),
        QStringLiteral("eliminare il ; per cancellare i movimenti del deposito indicato"),
        QStringLiteral(";AzzeraMovimentiDeposi="),
        QString(),
        QStringLiteral("eliminare il ; per ottenere la stampa dei movimenti gia' stampati sui registri di cantina"),
        QStringLiteral("Stampa_RegistriCantin=NO"),
        QString(),
        QStringLiteral("eliminare il ; per ottenere sul registro di comm.ne il raggruppamento dei movimenti della causale indicata"),
        QStringLiteral(";Raggr_Mov_Con_Causale="),
        QStringLiteral("eliminare il ; per ottenere su stampa DAA il raggruppamento per nomenclatura combinata come default"),
        QStringLiteral(";RaggruppaXnomenclatur=SI"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("[GESTIONE VUOTI]"),
        QStringLiteral("eliminare il ; per indicare la posizione dei pezzi x confezione sulla riga2 del documento (da 1 a 17)"),
        QStringLiteral(";PosizionePezziSuRiga2=01 x"),
        QString(),
        QStringLiteral("eliminare il ; per riportare sulla riga2 anche il totale litri bt x peso netto"),
        QStringLiteral(";StampaTotLitriSuRiga2=SI"),
        QString(),
        QStringLiteral("eliminare il ; per inserire righe di stacco fra fine documento e riepilogo vuoti"),
        QStringLiteral(";RigheStaccoVuotixBoll=C01*01"),
        QStringLiteral(";RigheStaccoVuotixFatt=D02*01"),
        QString(),
        QStringLiteral("eliminare il ; per non avere i pezzi per confezione su bolla/fattura in presenza di Articoli Confezione"),
        QStringLiteral(";PezziSuRiga2SeArtConf=NO"),
        QString(),
        QStringLiteral("eliminare il ; per avere riepilogati tutti i vuoti con saldo <> da 0 sul corpo dei documenti quando si chiude con OK CON VUOTI"),
        QStringLiteral(";TuttiIVuotiSuCorpoDoc=SI"),
        QString(),
        QStringLiteral("eliminare il ; per disattivare la gestione del Codice Vuoto in anagrafica Articoli bevande.Questo consente di utilizzare il campo libero per altri scopi (es. descrizione aggiuntiva dell'articolo)"),
        QStringLiteral("Disattiva_CodiceVuoto=SI"),
        QString(),
        QStringLiteral("eliminare il ; per attivare la contabilizzazione dei vuoti da Gestione Vuoti."),
        QStringLiteral(";Cont_Resi_Da_Gest_Vuo=SI"),
        QStringLiteral(";Caus_Resi_Da_Gest_Vuo=25"),
        QStringLiteral(";Caus_Sald_Da_Gest_Vuo=28"),
        QStringLiteral(";Serie_NumerazioneResi=R"),
        QString(),
        QStringLiteral("eliminare il ; per Attivare la gestione Vuoti"),
        QStringLiteral("Attiva_Gestione_Vuoti = Si"),
        QString(),
        QStringLiteral("eliminare il ; per attivare la segnalazione nel caso si esce da un documento senza aver chiuso con il tasto <OK CON VUOTI>"),
        QStringLiteral(";SegnalaVuotisuChiusur=SI"),
        QString(),
        QStringLiteral("eliminare il ; per dichiarare il listino da utilizzare per i premi"),
        QStringLiteral(";Codice_Listino_Premi="),
        QString(),
        QStringLiteral("eliminare il ; per definire il tipo di installazione: 0=Cellarix completo 1=Solo Gestione Vuoti"),
        QStringLiteral("Tipo_di_Installazione=1"),
        QString(),
        QStringLiteral("eliminare il ; per definire il tipo di input predefinito:7=Gestione vuoti autonoma"),
        QStringLiteral("Tipo_Input_di_Default=7"),
        QString(),
        QStringLiteral("Per tipoinput 7 eliminare il ; se si vuole il calcolo dei vuoti in base al numero dei colli al posto della quantità"),
        QStringLiteral(";Vuoti_Uguale_ai_Colli=SI"),
    };
    return testo;
}

namespace {

// A file emptied (by a full disk of old, by hand) holds no option: it is as good as missing.
bool vuoto(const QStringList& righe)
{
    // True for a list without lines as well, so a file of zero bytes counts as empty.
    return std::all_of(righe.begin(), righe.end(), [](const QString& r) { return r.trimmed().isEmpty(); });
}

}  // namespace

bool ScriviCantinaIniPredefinito(QString* errore)
{
    const QString percorso = PercorsoCantinaIni();
    if (QFileInfo::exists(percorso)) {
        const std::optional<QStringList> righe = LeggiRigheFile(percorso);
        // True here means that nothing had to be written: a file that is there but can't be read
        // is left alone too, and its reader reports it.
        if (!righe || !vuoto(*righe))
            return true;
    }
    return ScriviRigheFile(percorso, TestoCantinaIniPredefinito(), errore);
}

OpzioniCantina::OpzioniCantina(QStringList righe) : righe_(std::move(righe)) {}

std::optional<OpzioniCantina> OpzioniCantina::Leggi(const QString& percorso)
{
    QString illeggibile;
    return Leggi(percorso, illeggibile);
}

std::optional<OpzioniCantina> OpzioniCantina::Leggi(const QString& percorso, QString& illeggibile)
{
    illeggibile.clear();
    QString perche;
    std::optional<QStringList> righe = LeggiRigheFile(percorso, &perche);
    if (!righe) {
        // errno is looked at straight after the failed read, before another call can change it. A
        // missing file is an ordinary case and leaves illeggibile empty.
        if (errno != ENOENT)
            illeggibile = CantinaIniIlleggibile(percorso, perche);
        return std::nullopt;
    }
    return OpzioniCantina(std::move(*righe));
}

bool OpzioniCantina::Presente(const QString& chiave) const
{
    const QString cercata = chiave.toUpper();
    // Compared on the length of chiave, so a shorter text matches each line that begins with it.
    for (const QString& riga : righe_)
        if (riga.left(cercata.size()).toUpper() == cercata)
            return true;
    return false;
}

QString OpzioniCantina::Valore(const QString& chiave, int larghezza, const QString& def) const
{
    // Every key is compared on its own length: 21 characters, 20 for "CODICE_LISTINO_PREMI".
    const QString cercata = chiave.toUpper();
    // Skips the key and one separator character, without checking which it is. A key of 21
    // characters has its value at index 22, one of 20 characters at index 21:
    // "CODICE_LISTINO_PREMI=05" gives "05".
    const qsizetype inizio = cercata.size() + 1;
    // Keeps a line with an empty value, which returns an empty text, apart from no line at all,
    // which returns def. The loop doesn't stop at a match, so the last one stays.
    std::optional<QString> trovato;
    for (const QString& riga : righe_)
        if (riga.left(cercata.size()).toUpper() == cercata)
            trovato = riga.mid(inizio, larghezza < 0 ? -1 : larghezza);
    return trovato ? *trovato : def;
}

// When the file is there and can be read, Errore is not written, so the caller must set it to 0
// beforehand.
void LeggiCantinaIni(ControlliOpzioni& controlli, int16_t& Errore, bool* mostraErrore, QString* perche)
{
    if (mostraErrore)
        *mostraErrore = false;
    if (perche)
        perche->clear();
    // Presets for keys the file lacks: box 0 on, the others off, texts 0 and 1 blank. Texts 2 to 5
    // are left as the caller had them.
    controlli.ImpostaSpunta(0, true);
    for (int i = 1; i <= 6; ++i)
        controlli.ImpostaSpunta(i, false);
    controlli.ImpostaTesto(0, QString());
    controlli.ImpostaTesto(1, QString());

    const QString percorso = PercorsoCantinaIni();
    if (!QFileInfo::exists(percorso)) {
        // The default text is written and read back: options the user edits now can then be saved.
        Errore = 53;
        if (!ScriviCantinaIniPredefinito(perche))
            return;
        if (std::optional<QStringList> righe = LeggiRigheFile(percorso, perche)) {
            Errore = 0;
            leggiRighe(controlli, *righe);
        }
        return;
    }
    std::optional<QStringList> righe = LeggiRigheFile(percorso);
    if (!righe) {
        // A file that exists but can't be read asks for the error box, and perche stays empty. The
        // controls keep their presets.
        Errore = 75;
        if (mostraErrore)
            *mostraErrore = true;
        return;
    }
    leggiRighe(controlli, *righe);
}

// Works line by line: a leading ";" is set aside so that disabled lines are recognised too, then
// each managed key decides whether it comes back. Other lines get it back unchanged, and the order
// of the lines is kept.
QStringList RiscriviRigheCantina(const QStringList& righe, const ControlliOpzioni& c)
{
    const QString numero = destra(QStringLiteral("000000"), c.Testo(2), 6);
    const QString alfa = destra(QStringLiteral(" "), c.Testo(3), 1);
    const QString causale = destra(QStringLiteral("000"), c.Testo(4), 3);
    // Ten characters of fixed width, as the reader's columns require: "12", "A" and "25" give
    // "000012A025", three blank boxes give "000000 000".
    const QString selezione = numero + alfa + causale;
    const QString raggruppamento = destra(QStringLiteral("000"), c.Testo(1), 3);
    const auto siNo = [](bool si) { return si ? QStringLiteral("SI") : QStringLiteral("NO"); };

    QStringList uscita;
    uscita.reserve(righe.size() + 1);
    bool trovatoRaggruppamento = false;
    for (QString riga : righe) {
        QString segno;
        if (riga.startsWith(QLatin1Char(';'))) {
            // One ";" is removed, no more, so a line that begins with two still matches no key and
            // is returned as it was.
            riga.remove(0, 1);
            segno = QStringLiteral(";");
        }
        const QString chiave = ChiaveRiga(riga);
        if (chiave == QLatin1String("FLEGGA_SCHEDEARTICOLI")) {
            // Dropping the ";" puts the line in force even when the answer is NO: with box 1
            // clear, ";SFleggaSchedeArticoli=NO" becomes "SFleggaSchedeArticoli=NO".
            segno.clear();
            riga = testaRiga(riga) + siNo(c.Spuntato(0));
        } else if (chiave == QLatin1String("SFLEGGASCHEDEARTICOLI")) {
            segno.clear();
            riga = testaRiga(riga) + siNo(c.Spuntato(1));
        } else if (chiave == QLatin1String("SFLEGGAREGISTRICANTIN")) {
            segno.clear();
            // The selection is written with SI alone; an unticked box drops the one the line held.
            riga = testaRiga(riga) + (c.Spuntato(2) ? QStringLiteral("SI") + selezione : QStringLiteral("NO"));
        } else if (chiave == QLatin1String("FLEGGA_REGISTRICANTIN")) {
            segno.clear();
            riga = testaRiga(riga) + (c.Spuntato(3) ? QStringLiteral("SI") + selezione : QStringLiteral("NO"));
        } else if (chiave == QLatin1String("AZZERAMOVIMENTICANTIN")) {
            segno.clear();
            QString v = QStringLiteral("NO");
            if (c.Spuntato(4)) {
                // A causal of zero or blank is left out: "25" gives "SI025", an empty box gives
                // "SI". The text is trimmed first, so that spaces typed around the number don't
                // take up its three places.
                const QString cau = destra(QStringLiteral("000"), c.Testo(4).trimmed(), 3);
                v = QStringLiteral("SI") + (cau == QLatin1String("000") ? QString() : cau);
            }
            riga = testaRiga(riga) + v;
        } else if (chiave == QLatin1String("AZZERAMOVIMENTIDEPOSI")) {
            // The reader takes a deposit that isn't blank as the tick, so this option is switched
            // off by three blanks and a ";" and not by NO. A ticked box without a deposit ends the
            // same way.
            QString v = QStringLiteral("   ");
            bool attiva = false;
            if (c.Spuntato(5)) {
                // Padded with blanks, not zeros: deposit "1" is stored as "  1", which keeps the
                // selection in its columns.
                v = destra(QStringLiteral("   "), c.Testo(5), 3);
                attiva = !v.trimmed().isEmpty();
                if (attiva)
                    v += selezione;
            }
            segno = attiva ? QString() : QStringLiteral(";");
            riga = testaRiga(riga) + v;
        } else if (chiave == QLatin1String("STAMPA_REGISTRICANTIN")) {
            segno.clear();
            riga = testaRiga(riga) + siNo(c.Spuntato(6));
        } else if (chiave == QLatin1String("DEPOSITODILAVOROORDIN")) {
            segno.clear();
            riga = testaRiga(riga) + destra(QStringLiteral("000"), c.Testo(0), 3);
        } else if (chiave == QLatin1String("RAGGR_MOV_CON_CAUSALE")) {
            trovatoRaggruppamento = true;
            // A causal of zero means no grouping, so the line is kept but disabled, as
            // ";Raggr_Mov_Con_Causale=000".
            segno = ValoreNumerico(raggruppamento) == 0 ? QStringLiteral(";") : QString();
            riga = testaRiga(riga) + raggruppamento;
        }
        uscita.append(segno + riga);
    }
    // A file without this key gets it as its last line, whatever section that falls in; the column
    // readers above pay no heed to section headings.
    if (!trovatoRaggruppamento)
        uscita.append((ValoreNumerico(raggruppamento) == 0 ? QStringLiteral(";") : QString()) +
                      QStringLiteral("Raggr_Mov_Con_Causale=") + raggruppamento);
    return uscita;
}

EsitoOpzioni ScriviCantinaIni(const ControlliOpzioni& controlli)
{
    const QString percorso = PercorsoCantinaIni();
    QString errore;
    // From the read to the rename: the lines of other keys that another program wrote meanwhile stay.
    const win::FolderWriteLock blocco(percorso);
    // A file that has gone since the form read it is rebuilt from the default text, never left empty.
    std::optional<QStringList> righe = QFileInfo::exists(percorso) ? LeggiRigheFile(percorso, &errore)
                                                                   : TestoCantinaIniPredefinito();
    // Blank lines alone hold no key to rewrite, so the options would have nowhere to go without
    // the default text.
    if (righe && vuoto(*righe))
        righe = TestoCantinaIniPredefinito();
    // When the read failed, the write isn't tried, and errore holds the cause from whichever of
    // the two steps went wrong.
    if (!righe || !ScriviRigheFile(percorso, RiscriviRigheCantina(*righe, controlli), &errore))
        return {false, errore};
    return {};
}

}  // namespace cellarix
