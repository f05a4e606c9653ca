/*
 * Turns text files into lists of lines and back, and edits single key lines inside a section. The
 * bottom layer reads, decodes and writes whole files; above it, pure functions on lists find a
 * section, collect the lines of given keys or replace them. A deposit is a stored edit: the new
 * lines and, optionally, the lines they were meant to replace. Applying one locks the destination,
 * checks that those earlier lines still stand and then writes, so an edit prepared on outdated
 * contents is refused.
 */
#include "regparams/FileRighe.h"

#include "platform/win/CausaErrore.h"
#include "platform/win/FileLetto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace cellarix {

std::optional<QStringList> LeggiRigheFile(const QString& percorso, QString* errore)
{
    QFile file;
    if (!win::apriPerLeggere(file, win::resolvePath(percorso), errore))
        return std::nullopt;
    const QByteArray dati = file.readAll();
    // readAll returns what it got before a failure, so the error state is what tells a partial
    // read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        if (errore)
            *errore = win::causaErrore(file);
        return std::nullopt;
    }
    QStringList righe;
    qsizetype inizio = 0;
    const qsizetype n = dati.size();
    // CR, LF and CR LF each end a line: "A\r\nB\n\nC" gives A, B, an empty line and C. The pair is
    // taken as one end, otherwise each such line would be followed by an empty one.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = dati[i];
        if (c != '\r' && c != '\n')
            continue;
        righe.append(cp1252::decode(QByteArrayView(dati).sliced(inizio, i - inizio)));
        if (c == '\r' && i + 1 < n && dati[i + 1] == '\n')
            ++i;
        inizio = i + 1;
    }
    // Text after the last line end still counts as a line; a file that ends with a line end gets
    // no extra empty one.
    if (inizio < n)
        righe.append(cp1252::decode(QByteArrayView(dati).sliced(inizio)));
    return righe;
}

// Each line gets CR LF, the last included, so files that used other line ends are converted when
// rewritten.
QByteArray TestoRigheFile(const QStringList& righe)
{
    QByteArray dati;
    for (const QString& riga : righe) {
        dati += cp1252::encode(riga);
        dati += "\r\n";
    }
    return dati;
}

bool ScriviRigheFile(const QString& percorso, const QStringList& righe, QString* errore)
{
    return win::writeWholeFile(win::resolvePath(percorso), TestoRigheFile(righe), errore);
}

bool CreaRigheFileSeManca(const QString& percorso, const QStringList& righe, QString* errore)
{
    const QString file = win::resolvePath(percorso);
    if (QFileInfo::exists(file))
        return true;
    const win::FolderWriteLock blocco(file);
    // Looked at again under the lock, because another program may have made the file since the
    // first look, and its contents must stay.
    if (blocco.held() && QFileInfo::exists(file))
        return true;
    return ScriviRigheFile(percorso, righe, errore);
}

QString ChiaveRiga(const QString& riga)
{
    // The "=" in column 22 is left out, and a leading ";" counts as part of the key, so a disabled
    // line differs from its active form.
    return riga.left(21).toUpper();
}

namespace {

// The whole line must equal the heading, brackets included, in any case; the first match is taken.
qsizetype inizioSezione(const QStringList& righe, const QString& sezione)
{
    const QString intestazione = sezione.toUpper();
    for (qsizetype i = 0; i < righe.size(); ++i)
        if (righe[i].toUpper() == intestazione)
            return i;
    return -1;
}

// Returns the index just past the section: the next line that begins with "[", blanks before it
// ignored, or the end of the list.
qsizetype fineSezione(const QStringList& righe, qsizetype inizio)
{
    qsizetype i = inizio + 1;
    while (i < righe.size() && !righe[i].trimmed().startsWith(u'['))
        ++i;
    return i;
}

}  // namespace

QStringList RigheDiChiavi(const QStringList& righe, const QString& sezione, const QStringList& chiavi)
{
    const qsizetype inizio = inizioSezione(righe, sezione);
    if (inizio < 0)
        return {};
    QStringList trovate;
    QStringList chiaviTrovate;
    for (qsizetype i = inizio + 1, fine = fineSezione(righe, inizio); i < fine; ++i) {
        const QString chiave = ChiaveRiga(righe[i]);
        if (!chiavi.contains(chiave, Qt::CaseInsensitive))
            continue;
        // The two lists run in step, one key per line found. A repeated key removes its earlier
        // entry and goes to the end, so lines with keys A, B, A give B and then the second A.
        const qsizetype prima = chiaviTrovate.indexOf(chiave);
        if (prima >= 0) {
            trovate.removeAt(prima);
            chiaviTrovate.removeAt(prima);
        }
        trovate << righe[i];
        chiaviTrovate << chiave;
    }
    return trovate;
}

QStringList ApplicaRigheSezione(const QStringList& righe, const QString& sezione, const QStringList& nuove)
{
    QStringList uscita = righe;
    qsizetype inizio = inizioSezione(uscita, sezione);
    if (inizio < 0) {
        uscita << sezione;
        // The heading just added is the last line, so the section starts out empty and the new
        // lines follow it.
        inizio = uscita.size() - 1;
    }
    qsizetype fine = fineSezione(uscita, inizio);
    for (const QString& nuova : nuove) {
        const QString chiave = ChiaveRiga(nuova);
        bool trovata = false;
        for (qsizetype i = inizio + 1; i < fine; ++i) {
            // The search goes on after a match, so each duplicate of the key in the section takes
            // the new text.
            if (ChiaveRiga(uscita[i]) == chiave) {
                uscita[i] = nuova;
                trovata = true;
            }
        }
        // Moving the end along keeps added lines in the order given and lets a later one with the
        // same key find them.
        if (!trovata)
            uscita.insert(fine++, nuova);
    }
    return uscita;
}

QByteArray DepositoRighe(const QString& sezione, const QStringList& nuove, const QStringList& prima)
{
    // The second heading separates new from earlier lines. It is written even when prima is empty,
    // which records that no such line was there.
    return TestoRigheFile(QStringList{sezione} + nuove + QStringList{sezione} + prima);
}

std::optional<ModificaRighe> LeggiDepositoRighe(const QByteArray& dati)
{
    // A deposit cut short, before its final line end, is refused here.
    if (!dati.startsWith('[') || !dati.endsWith("\r\n"))
        return std::nullopt;
    QStringList righe;
    // The last CR LF is removed before the split, which would otherwise yield an empty line at the
    // end.
    for (const QByteArray& r : dati.chopped(2).split('\n'))
        righe << cp1252::decode(r.endsWith('\r') ? r.chopped(1) : r);
    ModificaRighe m;
    m.sezione = righe.takeFirst();
    qsizetype i = 0;
    while (i < righe.size() && !righe[i].startsWith(u'['))
        m.nuove << righe[i++];
    if (m.nuove.isEmpty())
        return std::nullopt;
    // Without a second heading prima stays unset and no check is made; with a heading and nothing
    // after it, prima is an empty list.
    if (i < righe.size())
        m.prima = righe.mid(i + 1);
    return m;
}

EsitoModifica ApplicaDepositoRighe(const QString& deposito, const QString& destinazione, QString* errore)
{
    QFile file;
    if (!win::apriPerLeggere(file, deposito, errore))
        return EsitoModifica::NonRiuscita;
    const QByteArray dati = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errore)
            *errore = win::causaErrore(file);
        return EsitoModifica::NonRiuscita;
    }
    const std::optional<ModificaRighe> modifica = LeggiDepositoRighe(dati);
    if (!modifica) {
        if (errore)
            *errore = dati.isEmpty() ? QStringLiteral("file vuoto") : QStringLiteral("file non leggibile");
        return EsitoModifica::NonRiuscita;
    }
    QStringList righe;
    // Taken before the destination is read and held through the write, so no other holder of the
    // lock can change the lines between the check and the replacement.
    const win::FolderWriteLock blocco(win::resolvePath(destinazione));
    if (QFileInfo::exists(win::resolvePath(destinazione))) {
        const std::optional<QStringList> lette = LeggiRigheFile(destinazione, errore);
        if (!lette)
            return EsitoModifica::NonRiuscita;
        righe = *lette;
    }
    if (modifica->prima) {
        QStringList chiavi;
        for (const QString& r : modifica->nuove)
            chiavi << ChiaveRiga(r);
        const QStringList ora = RigheDiChiavi(righe, modifica->sezione, chiavi);
        // Text and order must both agree. If prima holds a line ending in "=01" and the file now
        // has "=02", nothing is written and errore receives the present line.
        if (ora != *modifica->prima) {
            if (errore)
                *errore = ora.isEmpty() ? QStringLiteral("nessuna") : ora.join(QStringLiteral("; "));
            return EsitoModifica::Superata;
        }
    }
    return ScriviRigheFile(destinazione, ApplicaRigheSezione(righe, modifica->sezione, modifica->nuove), errore)
               ? EsitoModifica::Applicata
               : EsitoModifica::NonRiuscita;
}

double ValoreNumerico(const QString& testo)
{
    QString t = testo;
    // "12,5" is passed on as "12.5". A number too large to hold counts as 0, which callers treat
    // as not given.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    try {
        return vb::Val(t);
    } catch (const std::overflow_error&) {
        return 0;
    }
}

QString NumeroPerFile(const QString& testo)
{
    // Works on characters without parsing: "12,5" goes to the file as "12.5", and the function
    // below turns it back.
    return QString(testo).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString NumeroPerForm(const QString& testo)
{
    return QString(testo).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace cellarix
