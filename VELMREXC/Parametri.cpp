/*
 * Reads and rewrites fixed-layout parameter lines, and supplies the column and amount arithmetic
 * of the register print. A line is found by its key and its value starts at the 23rd character, so
 * readers, rewriters and checks share the same section search and value helpers. Parameters go
 * from file lines to a ParametriAccise; after a definitive print the balance, last line number and
 * date go back through RiscriviProgressiviAccise. That rewriting is pure, on lists of lines;
 * ParRegistroAggiornato adds the reading and ScriviParRegistro the lock and the write. The
 * formatters keep no state between calls.
 */
#include "VELMREXC/Parametri.h"

#include "regparams/CantinaIni.h"
#include "regparams/FileRighe.h"
#include "regparams/ParametriRegistro.h"
#include "shared/records/Records.h"
#include "shared/text/VbText.h"

#include "platform/win/Windows.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace cellarix::velmrexc {

namespace {

// Blanks before the bracket are ignored here, while trovaSezione compares the whole line
// untrimmed: an indented header ends a section but does not open the one looked for.
bool inizioSezione(const QString& riga)
{
    return riga.trimmed().startsWith(u'[');
}

// A key takes 21 characters and the "=" is the 22nd, so the value begins at index 22. A negative
// larghezza takes the rest of the line.
QString valoreDa23(const QString& riga, int larghezza = -1)
{
    return larghezza < 0 ? riga.mid(22) : riga.mid(22, larghezza);
}

// Index of the first line equal to the section's name whatever its case, or -1. Callers start
// reading at the line after it.
qsizetype trovaSezione(const QStringList& righe)
{
    for (qsizetype i = 0; i < righe.size(); ++i)
        if (righe[i].toUpper() == QLatin1String(kSezioneAccise))
            return i;
    return -1;
}

// A balance as the replaced line holds it: ten characters, zeros after the sign.
QString saldoZeri(double valore)
{
    // The sign is taken off before the padding, otherwise the zeros would land in front of it:
    // -12.5 becomes "12.5", then "0000012.5" in nine characters, then "-0000012.5".
    QString t = TestoNumero(valore);
    const bool negativo = t.startsWith(u'-');
    if (negativo)
        t.remove(0, 1);
    const int larghezza = negativo ? 9 : 10;
    t = t.size() >= larghezza ? t.right(larghezza) : QString(larghezza - t.size(), u'0') + t;
    return negativo ? QLatin1Char('-') + t : t;
}

}  // namespace

OpzioniAccise LeggiFileIni(const QString& file)
{
    // Leggi receives o.illeggibile to fill in, so the early return below must give back o itself
    // and not a fresh value, or the reason would be lost.
    OpzioniAccise o;
    const std::optional<OpzioniCantina> letto = OpzioniCantina::Leggi(file, o.illeggibile);
    if (!letto)
        return o;
    for (const QString& r : letto->Righe()) {
        const QString chiave = ChiaveRiga(r);
        if (chiave == QLatin1String("DEPOSITODILAVOROORDIN"))
            o.DepLav = valoreDa23(r, 3).toUpper();
        else if (chiave == QLatin1String("STAMPA_REGISTRICANTIN"))
            o.RiStampa = valoreDa23(r, 2).toUpper();
    }
    return o;
}

// Gives a fixed 14 characters whatever the file held: "5032024" and "42" become "05032024" and
// "000042". The date needs its padding because LeggiSezioneAccise stores it as a plain number,
// without its leading zero. Negative values count as 0.
QString ParametriAccise::ProgrDep() const
{
    const auto zeri = [](const QString& t, int n) {
        const qint64 v = qint64(ValoreNumerico(t));
        return QStringLiteral("%1").arg(v < 0 ? 0 : v, n, 10, QLatin1Char('0')).right(n);
    };
    return zeri(Prog_dat, 8) + zeri(Prog_rig, 6);
}

ParametriAccise LeggiSezioneAccise(const QStringList& righe, const QString& deposito)
{
    ParametriAccise p;
    const qsizetype inizio = trovaSezione(righe);
    if (inizio < 0)
        return p;
    // The deposit closes the key after an 18-character name, so it is held to three characters and
    // upper case to match what ChiaveRiga gives.
    const QString d = vb::padCut(deposito, 3).toUpper();
    for (qsizetype i = inizio + 1; i < righe.size() && !inizioSezione(righe[i]); ++i) {
        const QString& r = righe[i];
        const QString chiave = ChiaveRiga(r);
        const QString valore = valoreDa23(r);
        if (chiave == QLatin1String("VAL_DEPOS_GARANZIA") + d) {
            p.Garanzia = ValoreNumerico(valore);
        } else if (chiave == QLatin1String("VAL_DEPOS_ULTIMAST") + d) {
            p.Gara_USt = ValoreNumerico(valore);
        } else if (chiave == QLatin1String("PROGR_RIGADEPOSITO") + d) {
            p.Prog_rig = valoreDa23(r, 6);
        } else if (chiave == QLatin1String("DATA_ULTIMA_STAMPA") + d) {
            p.Prog_dat = QString::number(qint64(std::fabs(ValoreNumerico(valore))));
        } else if (chiave == QLatin1String("PERCENT_CALCOLOACCISA")) {
            // A value of 0 becomes 10, but only when the key is present; without its line the
            // percentage stays 0 and ImportoAccisa gives 0.
            p.Perc_Acc = ValoreNumerico(valore);
            if (p.Perc_Acc == 0)
                p.Perc_Acc = 10;
        } else if (chiave == QLatin1String("ARROTONDAMENTO_ACCISA")) {
            p.Arro_Acc = ValoreNumerico(valore);
        } else if (chiave == QLatin1String("PARTEALFANUMERICA_DAA")) {
            // An empty letter becomes one blank for this document type only; the two below stay
            // empty.
            p.Alfa_DAA = valoreDa23(r, 1).trimmed();
            if (p.Alfa_DAA.isEmpty())
                p.Alfa_DAA = QStringLiteral(" ");
        } else if (chiave == QLatin1String("PARTEALFANUMERICA_DAS")) {
            p.Alfa_DAS = valoreDa23(r, 1).trimmed();
        } else if (chiave == QLatin1String("PARTEALFANUMERICA_XAB")) {
            p.Alfa_XAB = valoreDa23(r, 1).trimmed();
        } else if (chiave == QLatin1String("CODICE_CAUSALERIENTRO")) {
            // A code worth 0 is replaced by "264". The flag below is set in either case, because
            // it tells that the key was found, not that its value was good; Regacc checks the
            // causal only when it is set.
            p.CausaleRientro = valoreDa23(r, 3);
            if (ValoreNumerico(p.CausaleRientro) == 0)
                p.CausaleRientro = QStringLiteral("264");
            p.causaleLetta = true;
        }
    }
    return p;
}

// On failure the result holds the defaults and errore is the only sign of it. On success errore is
// not touched, so a caller that tests it must pass it in empty.
ParametriAccise LeggiParRegistro(const QString& percorso, const QString& deposito, QString* errore)
{
    QString e;
    if (percorso.isEmpty()) {
        if (errore)
            *errore = QStringLiteral("File dei parametri dei registri non determinabile");
        return {};
    }
    if (!CreaRigheFileSeManca(percorso, TestoParametriPredefinito(deposito), &e)) {
        if (errore)
            *errore = win::displayPath(percorso) + QStringLiteral(": ") + e;
        return {};
    }
    const std::optional<QStringList> righe = LeggiRigheFile(percorso, &e);
    if (!righe) {
        if (errore)
            *errore = win::displayPath(percorso) + QStringLiteral(": ") + e;
        return {};
    }
    return LeggiSezioneAccise(*righe, deposito);
}

// Works on a copy of the lines and expects UltimaData as AAAAMMGG. Lines of other deposits and
// other sections come out unchanged and in their order.
QStringList RiscriviProgressiviAccise(const QStringList& righe, const QString& deposito, double ProGara,
                                      int32_t PMovMag, const QString& UltimaData)
{
    const QString d = vb::padCut(deposito, 3);
    const QString riga = QStringLiteral("%1").arg(PMovMag, 6, 10, QLatin1Char('0'));
    // Turned to the file's order, day first: "20240305" gives "05" + "03" + "2024".
    const QString data = UltimaData.mid(6, 2) + UltimaData.mid(4, 2) + UltimaData.left(4);
    // One line to store. The stem keeps the mixed case an added line is written with and is raised
    // only for comparing. The two values differ just for the balance: 1234.5 replaces as
    // "00001234.5" and is added as "    1234.5".
    struct Voce {
        QString stem;
        QString sostituito;
        QString aggiunto;
        bool trovata = false;
    };
    QString saldo = TestoNumero(ProGara);
    Voce voci[] = {
        {QStringLiteral("Val_Depos_UltimaSt"), saldoZeri(ProGara), saldo.size() >= 10 ? saldo.right(10) : saldo.rightJustified(10)},
        {QStringLiteral("Progr_RigaDeposito"), riga, riga},
        {QStringLiteral("Data_Ultima_Stampa"), data, data},
    };
    QStringList uscita;
    qsizetype i = 0;
    const qsizetype inizio = trovaSezione(righe);
    if (inizio < 0) {
        // A file without the section gains it, with the deposit's three lines.
        uscita = righe;
        uscita << QString::fromLatin1(kSezioneAccise);
        for (const Voce& v : voci)
            uscita << v.stem + d + QLatin1Char('=') + v.aggiunto;
        return uscita;
    }
    for (; i <= inizio; ++i)
        uscita << righe[i];
    // Every line with a matching key is rewritten, duplicates included: the reader takes the last
    // one, so an old value left there would win.
    for (; i < righe.size() && !inizioSezione(righe[i]); ++i) {
        QString r = righe[i];
        const QString chiave = ChiaveRiga(r);
        for (Voce& v : voci) {
            if (chiave == v.stem.toUpper() + d.toUpper()) {
                // The first 22 characters stay as the file had them, key and separator, and
                // whatever followed the old value goes.
                r = r.left(22) + v.sostituito;
                v.trovata = true;
            }
        }
        uscita << r;
    }
    // Added lines go right before the next section's header, as the parameters form adds its own.
    for (const Voce& v : voci)
        if (!v.trovata)
            uscita << v.stem + d + QLatin1Char('=') + v.aggiunto;
    // The rest starts with the next section's header; nothing is left to copy when this section is
    // the last.
    for (; i < righe.size(); ++i)
        uscita << righe[i];
    return uscita;
}

std::optional<QStringList> ParRegistroAggiornato(const QString& percorso, const QString& deposito, double ProGara,
                                                 int32_t PMovMag, const QString& UltimaData, QString* errore,
                                                 QStringList* lette)
{
    QString e;
    QStringList righe;
    if (lette)
        lette->clear();
    // Only a missing file starts from the default text. One that exists but cannot be read must
    // stop here, or the write that follows would replace its contents with the defaults.
    if (QFileInfo::exists(win::resolvePath(percorso))) {
        const std::optional<QStringList> nelFile = LeggiRigheFile(percorso, &e);
        if (!nelFile) {
            if (errore)
                *errore = win::displayPath(percorso) + QStringLiteral(": ") + e;
            return std::nullopt;
        }
        righe = *nelFile;
        if (lette)
            *lette = righe;
    } else {
        righe = TestoParametriPredefinito(deposito);
    }
    return RiscriviProgressiviAccise(righe, deposito, ProGara, PMovMag, UltimaData);
}

// Both states are narrowed to the same three keys, so the other parameters take no part in the
// change, even when righe began as the default text of a new file.
QByteArray DepositoProgressiviAccise(const QStringList& righe, const QString& deposito, const QStringList& prima)
{
    const QString d = vb::padCut(deposito, 3).toUpper();
    const QString sezione = QString::fromLatin1(kSezioneAccise);
    const QStringList chiavi{QStringLiteral("VAL_DEPOS_ULTIMAST") + d, QStringLiteral("PROGR_RIGADEPOSITO") + d,
                             QStringLiteral("DATA_ULTIMA_STAMPA") + d};
    return DepositoRighe(sezione, RigheDiChiavi(righe, sezione, chiavi), RigheDiChiavi(prima, sezione, chiavi));
}

ProgressiviInAttesa LeggiProgressiviInAttesa(const QByteArray& dati)
{
    ProgressiviInAttesa p;
    const std::optional<ModificaRighe> m = LeggiDepositoRighe(dati);
    // Data that cannot be decoded gives four empty texts.
    if (!m)
        return p;
    for (const QString& r : m->nuove) {
        const QString chiave = ChiaveRiga(r);
        const QString valore = valoreDa23(r).trimmed();
        // 18 characters of name and 3 of deposit; a key of another length cannot be split this
        // way.
        if (chiave.size() != 21)
            continue;
        const QString voce = chiave.left(18);
        // Shown without padding: "000042" reads "42", and the date "05032024" below reads
        // "05/03/2024". A date that is not 8 characters long is shown as it stands.
        if (voce == QLatin1String("PROGR_RIGADEPOSITO"))
            p.riga = QString::number(valore.toLongLong());
        else if (voce == QLatin1String("VAL_DEPOS_ULTIMAST"))
            p.saldo = TestoNumero(ValoreNumerico(valore));
        else if (voce == QLatin1String("DATA_ULTIMA_STAMPA"))
            p.data = valore.size() == 8 ? valore.left(2) + u'/' + valore.mid(2, 2) + u'/' + valore.mid(4) : valore;
        else
            continue;
        // Reached only by the three known names, so an unrelated line never sets the deposit.
        p.deposito = chiave.right(3);
    }
    return p;
}

QString ProgressiviNonLeggibili(const QStringList& righe, const QString& deposito)
{
    // Also true for a list with no lines at all.
    if (std::all_of(righe.begin(), righe.end(), [](const QString& r) { return r.trimmed().isEmpty(); }))
        return QStringLiteral("il file è vuoto");
    const qsizetype inizio = trovaSezione(righe);
    if (inizio < 0)
        return QStringLiteral("manca la sezione ") + QLatin1String(kSezioneAccise);
    const QString d = vb::padCut(deposito, 3).toUpper();
    // One decimal separator at most and no grouping: "-0000012.5" passes, "1.234,50" does not.
    static const QRegularExpression numero(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    static const QRegularExpression cifre(QStringLiteral("^\\s*\\d+\\s*$"));
    QStringList errati;
    for (qsizetype i = inizio + 1; i < righe.size() && !inizioSezione(righe[i]); ++i) {
        const QString chiave = ChiaveRiga(righe[i]);
        const QString valore = valoreDa23(righe[i]);
        if (chiave == QLatin1String("VAL_DEPOS_ULTIMAST") + d) {
            if (!numero.match(valore).hasMatch())
                errati << QStringLiteral("saldo");
        } else if (chiave == QLatin1String("PROGR_RIGADEPOSITO") + d) {
            if (!cifre.match(valore).hasMatch())
                errati << QStringLiteral("riga");
        } else if (chiave == QLatin1String("DATA_ULTIMA_STAMPA") + d) {
            const QString t = valore.trimmed();
            // A date of zeros only means no print yet and is accepted at any length.
            const bool mai = cifre.match(t).hasMatch() && t.toLongLong() == 0;
            // Otherwise eight digits naming a real day are needed: "05032024" passes, while
            // "31022024" fails because QDate rejects 31 February.
            if (!mai && !(t.size() == 8 && cifre.match(t).hasMatch() &&
                          QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt()).isValid()))
                errati << QStringLiteral("data");
        }
    }
    if (errati.isEmpty())
        return QString();
    return QStringLiteral("valori non leggibili del deposito ") + d + QStringLiteral(" (") + errati.join(u", ") +
           QLatin1Char(')');
}

bool ScriviParRegistro(const QString& percorso, const QString& deposito, double ProGara, int32_t PMovMag,
                       const QString& UltimaData, QString* errore)
{
    QString e;
    // From the read to the rename, lest a change written in between be put back.
    const win::FolderWriteLock blocco(win::resolvePath(percorso));
    const std::optional<QStringList> righe = ParRegistroAggiornato(percorso, deposito, ProGara, PMovMag, UltimaData, errore);
    // ParRegistroAggiornato has already set errore, so it is not written again here.
    if (!righe)
        return false;
    if (!ScriviRigheFile(percorso, *righe, &e)) {
        if (errore)
            *errore = win::displayPath(percorso) + QStringLiteral(": ") + e;
        return false;
    }
    return true;
}

// Only adds to the end of riga, so a line can be built column by column in one string.
void AccodaDato(QString& riga, QStringView campo, int16_t tipo, int16_t lunghezza, int16_t decimali)
{
    const QStringView t = campo.trimmed();
    // The cut leaves no trace in the column, which is why colonnaNumero in Regacc.cpp first
    // formats a number 64 characters wide and compares its length with the real width.
    const auto destra = [&](QStringView s) {
        if (s.size() >= lunghezza) {
            riga.append(s.right(lunghezza));
            return;
        }
        riga.resize(riga.size() + lunghezza - s.size(), u' ');
        riga.append(s);
    };
    switch (tipo) {
    case 0: {
        // A width of 0 or less adds nothing.
        if (lunghezza <= 0)
            break;
        const QStringView testo = t.left(lunghezza);
        riga.append(testo);
        riga.resize(riga.size() + lunghezza - testo.size(), u' ');
        break;
    }
    case 1:
        destra(t);
        break;
    case 2: {
        double v = 0;
        try {
            v = vb::Val(t);
        } catch (const std::overflow_error&) {
            v = 0;
        }
        // A text worth 0 or too large for Val goes out as written: "0" with three decimals prints
        // "0", not "0,000".
        if (v == 0) {
            destra(t);
            break;
        }
        // Formatted without its sign, which is put back in front last: -1234.5 with two decimals
        // becomes "1234.50", "1234,50", "-1234,50". With no decimals a comma still closes the
        // number, so 12 prints "12,".
        QString numero = QString::number(std::fabs(v), 'f', decimali);
        numero.replace(u'.', u',');
        if (decimali == 0)
            numero += u',';
        if (v < 0)
            numero.prepend(u'-');
        destra(numero);
        break;
    }
    // For dates lunghezza chooses the year's form and is not the printed width: "20240305" gives
    // the 8 characters "05/03/24" with 6 and the 10 characters "05/03/2024" with 8.
    case 3:
        riga.append(t.mid(6, 2)).append(u'/').append(t.mid(4, 2)).append(u'/');
        riga.append(lunghezza == 8 ? t.left(4) : t.mid(2, 2));
        break;
    case 4:
        riga.append(t.left(2)).append(u'/').append(t.mid(2, 2)).append(u'/');
        riga.append(lunghezza == 8 ? t.mid(4, 4) : t.mid(6, 2));
        break;
    default:
        riga.append(t);
        break;
    }
}

QString FormattaDato(QString& campo, int16_t tipo, int16_t lunghezza, int16_t decimali)
{
    // A separate string is needed because AccodaDato reads campo through a view while it writes.
    // The caller's text is overwritten, so pass a copy to keep it.
    QString t;
    AccodaDato(t, campo, tipo, lunghezza, decimali);
    campo = t;
    return t;
}

// Changes the caller's string, letter by letter and in upper case only: "IT" becomes "2T".
// AliquotaAccisa therefore passes a copy of the state's first two characters.
QString FiltraStato(QString& Paese)
{
    for (QChar& c : Paese) {
        if (c == u'M')
            c = u'1';
        else if (c == u'I')
            c = u'2';
        else if (c == u'S')
            c = u'3';
        else if (c == u'U')
            c = u'4';
    }
    return Paese;
}

QString DescrizioneCategoria(const rec::Record& categoria)
{
    QString d = categoria.get(rec::RecAngart::DescrArt2);
    // A blank description shrinks to nothing, so the result is "Vino Tranquillo" followed by 15
    // blanks, always 30 characters in all.
    while (d.startsWith(u' '))
        d.remove(0, 1);
    return (d + QStringLiteral("Vino Tranquillo") + QString(30, u' ')).left(30);
}

registri::OpzioniTabelle OpzioniTabelleAccise(int16_t NCatVin, int16_t NFormati)
{
    registri::OpzioniTabelle o;
    o.sottogruppoCat = QStringLiteral("CAT");
    o.NCatVin = NCatVin;
    o.NFormati = NFormati;
    o.descrizioneCat = DescrizioneCategoria;
    o.categoriePiene = QStringLiteral("Raggiunto il numero massimo delle Categorie Vino Gestibili");
    return o;
}

QString TestoNumero(double valore)
{
    // Str keeps a blank in the sign's place for numbers that are not negative. Without the trim,
    // saldoZeri would pad around that blank.
    return vb::Str(valore).trimmed();
}

double ImportoAccisa(float capacita, double pezzi, double aliquota, double Perc_Acc, double Arro_Acc)
{
    if (aliquota == 0)
        return 0;
    // The sign is dropped here and stampaMovimento gives it back from the movement's type.
    // Capacity 0.75 by 1200 pieces is 900 litres; at rate 62 that makes 558, and 10 percent of it
    // 55.8.
    double importo = std::fabs(((double(capacita) * pezzi) * (aliquota / 100)) * Perc_Acc / 100);
    // The first test leaves exact multiples alone, which the +1 would otherwise raise by a step.
    // With step 0.5, 55.8 has 55.5 below it and goes up to 56, while 56 stays 56.
    if (Arro_Acc > 0 && std::floor(importo / Arro_Acc) * Arro_Acc < importo)
        importo = std::floor(importo / Arro_Acc + 1) * Arro_Acc;
    return importo;
}

}  // namespace cellarix::velmrexc
