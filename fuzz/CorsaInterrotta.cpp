// What a start decides of an export that was stopped, from its journal, the store's note of the run
// and the files present, all three spoilt together: the start touches no file but the run's own,
// names as another's only a path the journal or the note holds and that is not the run's, and every
// end it gives the run leaves no document marked without the run's lines in its export file, nor
// unmarked with them there (the next export would write them again).
//
// The files are the run's own, or another name of a file of the user's, or another user's; a journal
// put back with its prepared files, of a run a start completed since or of a run that never
// committed beside a later one that marked the same documents, finds the store not knowing its run.
// No line of the run reaches an export file twice.
//
// The input: a byte choosing the moment the run stopped, its files and whether its journal is
// lost; a byte choosing what became of the note (and the journal put back); a byte of files
// removed or replaced (or another name of a file of the user's); a byte of how many journal edits
// (and what the journal is); then the journal's edits (4 bytes each) and the note's edits or bytes.
#include "fuzz/Ambiente.h"
#include "VELMEXPO/Consegna.h"
#include "platform/host/FileHost.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

using namespace cellarix;
using namespace cellarix::velmexpo;

namespace {

const QString kToken = QStringLiteral("k3y");

// A file of the model: which one it is, how many times it holds the run's lines, how many names it
// has and whether another user owns it.
struct File {
    quint64 inode = 0;
    int righe = 0;
    quint64 nomi = 1;
    bool altrui = false;
};

struct Mondo {
    QHash<QString, File> file;
    quint64 prossimo = 100;

    Identita identita(const QString& p) const
    {
        const auto i = file.constFind(p);
        if (i == file.constEnd())
            return {};
        return {true, qint64(i->inode * 7), qint64(i->inode * 1000), i->inode, false, i->nomi, i->altrui};
    }
    File* trova(const QString& p) { return file.contains(p) ? &file[p] : nullptr; }
    void sposta(const QString& da, const QString& a)
    {
        file[a] = file.take(da);
    }
};

[[noreturn]] void guasto(const char* perche, const DecisioneCorsa& d)
{
    fprintf(stderr, "fuzz_corsa_interrotta: %s (decision %d, %s)\n", perche, int(d.esito), qPrintable(d.perche));
    std::abort();
}

// The edits of a text: each 4 bytes, an edit, a position and a byte.
void modifica(QByteArray& t, QByteArrayView& dati, int n)
{
    for (int i = 0; i < n && dati.size() >= 4; ++i, dati = dati.sliced(4)) {
        const int op = uint8_t(dati[0]) % 4;
        const qsizetype pos = t.isEmpty() ? 0 : ((uint8_t(dati[1]) << 8 | uint8_t(dati[2])) % (t.size() + 1));
        const char b = dati[3];
        if (op == 0 && pos < t.size())
            t[pos] = b;
        else if (op == 1)
            t.insert(pos, b);
        else if (op == 2 && pos < t.size())
            t.remove(pos, 1);
        else if (op == 3)
            t.truncate(pos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* ingresso, size_t n)
{
    if (n < 4)
        return 0;
    QByteArrayView dati(reinterpret_cast<const char*>(ingresso), qsizetype(n));
    const int scelta = uint8_t(dati[0]);
    // Put back: 1 the journal and prepared files of a run a start completed since, 2 those of a run
    // that never committed, after a later run exported its documents.
    const int rimesso = (uint8_t(dati[1]) >> 2) % 4 % 3;
    int momento = scelta % 6;  // 0 scanning, 1 registering, 2 committed, 3 decided, 4 one file placed, 5 all placed
    if (rimesso == 1)
        momento = std::clamp(momento, 2, 3);
    else if (rimesso == 2)
        momento = 1;
    const int quanti = 1 + (scelta / 6) % 2;
    const bool accoda = (scelta / 12) % 2;
    const bool senzaGiornale = (scelta / 24) % 2;
    const int nota = uint8_t(dati[1]) % 4;  // kept, lost, edited, replaced
    const bool scrittoDopo = uint8_t(dati[1]) & 16;  // the export file written to after the completion
    const int guasti = uint8_t(dati[2]);
    const int modifiche = uint8_t(dati[3]) % 16;
    const int giornaleDiAltri = (uint8_t(dati[3]) >> 4) % 4 % 3;  // another name, another user's
    const bool preparatiAltrui = uint8_t(dati[3]) & 64;  // the user's files under the prepared names are another user's
    dati = dati.sliced(4);

    // The run as it stood when it stopped.
    Mondo m;
    std::vector<VoceGiornale> voci;
    std::vector<DocumentoMarcato> documenti;
    QHash<QByteArray, int> fileDi;  // a document's key: the export file its lines go to
    ScritturaGiornale scrittura(kToken);
    QByteArray giornale;
    for (int i = 1; i <= quanti; ++i) {
        VoceGiornale v;
        v.indice = i;
        v.accoda = accoda;
        v.destinazione = QStringLiteral("/cartella/F0%1.TXT").arg(i);
        v.nuovo = v.destinazione + QLatin1Char('.') + kToken + QLatin1Char('.') + QString::number(i);
        m.file[v.destinazione] = {m.prossimo++, 0};
        m.file[v.nuovo] = {m.prossimo++, 1};
        giornale += scrittura.file(v);
        voci.push_back(v);
        for (int d = 0; d < 2; ++d) {
            const QByteArray chiave = QByteArray::number(i * 10 + d).rightJustified(10, ' ');
            documenti.push_back({host::file::TFATTU, chiave, ' '});
            fileDi[chiave] = i - 1;
        }
    }
    const QByteArray primaDellaRegistrazione = giornale;
    QByteArray datiNota;
    if (momento >= 1) {
        for (VoceGiornale& v : voci) {
            v.preparata = true;
            v.prima = m.identita(v.destinazione);
        }
        datiNota = DatiNota(scrittura.testa(), documenti);
        giornale += scrittura.registrazione(voci, datiNota);
    }
    if (momento >= 3)
        for (VoceGiornale& v : voci) {
            v.pronto = v.nuovo;
            v.decisa = m.identita(v.destinazione);
            v.fatta = m.identita(v.nuovo);
            giornale += scrittura.decisione(v);
        }
    for (int i = 0; i < quanti && momento >= 4; ++i)
        if (momento == 5 || i == 0)
            m.sposta(voci[size_t(i)].nuovo, voci[size_t(i)].destinazione);
    QHash<QByteArray, bool> marcati;
    for (const DocumentoMarcato& d : documenti)
        marcati[d.chiave] = momento >= 2;
    bool conNota = momento >= 2 && momento < 5;
    if (rimesso != 0) {
        // Completed since, by a start of this run or by a later run of the same documents, and the
        // store not restored: the prepared files come back as they were made.
        for (const VoceGiornale& v : voci) {
            if (rimesso == 1 && m.file.contains(v.nuovo))
                m.sposta(v.nuovo, v.destinazione);
            else
                m.file[v.destinazione].inode = m.prossimo++;
            m.file[v.destinazione].righe = 1;
            m.file[v.nuovo] = {m.prossimo++, 1};
            if (scrittoDopo)
                m.file[v.destinazione].inode = m.prossimo++;
        }
        for (const DocumentoMarcato& d : documenti)
            marcati[d.chiave] = true;
        conNota = false;
    }

    // Spoilt: the files, the journal, the note.
    for (int i = 0; i < quanti; ++i) {
        const VoceGiornale& v = voci[size_t(i)];
        if (guasti & (1 << i))
            m.file.remove(v.nuovo);
        if (guasti & (4 << i))
            m.file[v.destinazione] = {m.prossimo++, 0};
        if (guasti & (16 << i))
            m.file[v.nuovo + QStringLiteral(".r")] = {m.prossimo++, 0};
        // A file of the user's, with none of the run's lines, under the prepared file's name.
        if (guasti & (64 << i))
            m.file[v.nuovo] = {m.prossimo++, 0, preparatiAltrui ? 1u : 2u, preparatiAltrui};
    }
    modifica(giornale, dati, modifiche);
    if (nota == 1) {
        conNota = false;
    } else if (nota == 2 && conNota) {
        modifica(datiNota, dati, int(dati.size() / 4));
    } else if (nota == 3 && rimesso == 0) {  // put back, the store as it was: it knows no such run
        conNota = true;
        datiNota = dati.toByteArray();
    }

    QuadroCorsa q;
    q.token = kToken;
    q.percorso = QStringLiteral("/archivi/VELMEXPO.k3y.giornale");
    q.conGiornale = !senzaGiornale;
    q.giornale = giornale;
    if (giornaleDiAltri != 0) {
        q.fileGiornale = {true, giornale.size(), 1, 1, false, giornaleDiAltri == 1 ? 2u : 1u, giornaleDiAltri == 2};
        q.giornale.clear();  // never read
    }
    q.nota = conNota ? 1 : 0;
    q.datiNota = datiNota;
    q.identita = [&](const QString& p) { return m.identita(p); };
    q.marcato = [&](const DocumentoMarcato& d) { return marcati.value(d.chiave); };
    const DecisioneCorsa d = DecidiCorsa(q);

    // Only the run's own files.
    const auto proprio = [&](const QString& p) {
        for (const VoceGiornale& v : voci)
            if (p == v.destinazione || p == v.nuovo || p == v.nuovo + QStringLiteral(".r"))
                return true;
        return false;
    };
    for (const VoceGiornale& v : d.voci)
        if (!proprio(v.destinazione) || !proprio(v.nuovo) || (!v.pronto.isEmpty() && !proprio(v.pronto)))
            guasto("a file that is not the run's own", d);
    // (A note of the older format carries no seal: the documents a damaged one names are only told,
    // never changed.)
    for (const DocumentoMarcato& x : d.documenti)
        if (!fileDi.contains(x.chiave) && d.esito == EsitoCorsa::Annullata)
            guasto("a document the run never marked", d);
    for (const QString& detto : {QStringLiteral(" nomina il file "), QStringLiteral(" nominano il file ")}) {
        const qsizetype da = d.perche.indexOf(detto);
        if (da < 0)
            continue;
        const qsizetype a = d.perche.indexOf(QStringLiteral(", che non è un file dell'export"), da);
        const QString nominato = d.perche.mid(da + detto.size(), a - da - detto.size());
        const auto tiene = [&](const QByteArray& testo) {
            for (const QByteArray& riga : testo.split('\n'))
                for (const QByteArray& campo : riga.split('\t'))
                    if (QString::fromUtf8(QByteArray::fromPercentEncoding(campo)) == nominato)
                        return true;
            return false;
        };
        if (a < 0 || proprio(nominato) || (nominato != QStringLiteral("\"\"") && !tiene(giornale) && !tiene(datiNota)))
            guasto("a file named as another's that is the run's own or that nothing holds", d);
    }

    // A journal that is a file of the user's is never read, written to or removed.
    if (q.conGiornale && giornaleDiAltri != 0 && d.esito != EsitoCorsa::Conservata)
        guasto("a journal that is not the program's own acted on", d);

    // The decision carried out, as the start carries it out.
    bool finita = true;
    switch (d.esito) {
    case EsitoCorsa::Nessuno:
    case EsitoCorsa::Scartata:
    case EsitoCorsa::Avviso:
        break;
    case EsitoCorsa::Conservata:
    case EsitoCorsa::Accantonata:
        // Told, with the documents marked: a mark taken back could export the lines again.
        finita = false;
        break;
    case EsitoCorsa::Annullata:
        for (const DocumentoMarcato& x : d.documenti)
            marcati[x.chiave] = false;
        break;
    case EsitoCorsa::Completata:
        // Each file goes in place as the start decided it, or decides it now: the new file, or (an
        // appended file that changed since it was copied) what the file holds now and the lines the
        // new file adds past the copy.
        for (VoceGiornale v : d.voci) {
            if (!d.decisa)
                v.pronto.clear();
            const bool messo = !v.pronto.isEmpty() && !m.file.contains(v.pronto) && v.fatta.esiste &&
                               m.identita(v.destinazione) == v.fatta;
            if (messo)
                continue;
            int righe = 0;
            if (v.pronto.isEmpty() || !m.file.contains(v.pronto) || (v.accoda && m.identita(v.destinazione) != v.decisa)) {
                if (!m.file.contains(v.nuovo)) {
                    finita = false;  // told, and left to the next start
                    break;
                }
                if (!v.accoda || m.identita(v.destinazione) == v.prima) {
                    v.pronto = v.nuovo;
                    righe = m.file[v.nuovo].righe;
                } else {
                    if (m.file[v.nuovo].nomi != 1 || m.file[v.nuovo].altrui)
                        guasto("a file of the user's read as the run's", d);
                    const File* ora = m.trova(v.destinazione);
                    v.pronto = v.nuovo + QStringLiteral(".r");
                    righe = (ora ? ora->righe : 0) + m.file[v.nuovo].righe;
                }
            } else {
                righe = m.file[v.pronto].righe;
            }
            if (m.file[v.pronto].nomi != 1 || m.file[v.pronto].altrui)
                guasto("a file of the user's placed as the run's", d);
            m.sposta(v.pronto, v.destinazione);
            m.file[v.destinazione] = {m.file[v.destinazione].inode, righe};
            if (v.pronto != v.nuovo)
                m.file.remove(v.nuovo);
        }
        break;
    }
    for (const VoceGiornale& v : voci)
        if (const File* f = m.trova(v.destinazione); f && f->righe > 1)
            guasto("the run's lines written twice", d);
    // (A run stopped before its commit marked nothing: a note planted under its name may have it
    // completed, its documents never marked.)
    for (const DocumentoMarcato& x : documenti) {
        const File* f = m.trova(voci[size_t(fileDi[x.chiave])].destinazione);
        if ((momento >= 2 || rimesso != 0) && !marcati[x.chiave] && f && f->righe > 0)
            guasto("a document no longer marked whose lines are in the export file", d);
    }
    if (!finita)
        return 0;
    // A journal cut before its registration began, with the note gone, is a run that never
    // registered: nothing is left anywhere that names its marks.
    const QByteArray intere = giornale.left(giornale.lastIndexOf('\n') + 1);
    if (!conNota && (senzaGiornale || primaDellaRegistrazione.startsWith(intere)))
        return 0;
    for (const DocumentoMarcato& x : documenti) {
        const File* f = m.trova(voci[size_t(fileDi[x.chiave])].destinazione);
        if (marcati[x.chiave] && (!f || f->righe == 0))
            guasto("a document marked without its lines in the export file", d);
    }
    return 0;
}
