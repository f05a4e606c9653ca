// The journal's and the store note's text: written and read back line by line, each line checked
// against the one before it, and the start's decision taken from what checks out. Nothing here
// touches a file or the store.
#include "VELMEXPO/GiornaleCorsa.h"

#include "platform/host/FileHost.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>

#include <algorithm>

namespace cellarix::velmexpo {

namespace {

QByteArray codifica(const QString& percorso)
{
    return percorso.toUtf8().toPercentEncoding();
}

QString decodifica(const QByteArray& b)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(b));
}

using Voce = VoceGiornale;

// The check of a journal's line: of what it says and of the check before it.
QByteArray controllo(QByteArrayView prima, QByteArrayView contenuto)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(prima);
    h.addData(QByteArrayView("\n", 1));
    h.addData(contenuto);
    return h.result().toHex().left(16);
}

QByteArray semeAvviso(const QByteArray& token)
{
    return "X:" + token;
}

QByteArray identita(const Identita& i)
{
    return QByteArray(i.esiste ? "1" : "0") + '\t' + QByteArray::number(i.dimensione) + '\t' + QByteArray::number(i.tempo) + '\t' +
           QByteArray::number(i.inode);
}

bool numero(const QByteArray& testo, qint64& n)
{
    bool ok = false;
    n = testo.toLongLong(&ok);
    return ok;
}

bool leggiIdentita(const QList<QByteArray>& c, qsizetype da, Identita& i)
{
    qint64 inode = 0;
    if ((c[da] != "0" && c[da] != "1") || !numero(c[da + 1], i.dimensione) || !numero(c[da + 2], i.tempo) ||
        !numero(c[da + 3], inode))
        return false;
    i.esiste = c[da] == "1";
    i.inode = quint64(inode);
    return true;
}

QByteArray scriviRegistro(const QByteArray& testa, const std::vector<DocumentoMarcato>& documenti)
{
    QByteArray dati;
    QDataStream out(&dati, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << testa << quint32(documenti.size());
    for (const DocumentoMarcato& d : documenti)
        out << qint16(d.file) << d.chiave << qint8(d.prima);
    return dati + QCryptographicHash::hash(dati, QCryptographicHash::Sha256);
}

// Nothing for data that are not whole: a record the run never marked is never changed for it. The
// notes of the older format carry no seal.
std::optional<RegistroCorsa> leggiRegistro(const QByteArray& sigillati, bool sigillo = true)
{
    constexpr qsizetype kSigillo = 32;
    if (sigillo && sigillati.size() < kSigillo)
        return std::nullopt;
    const QByteArray dati = sigillo ? sigillati.chopped(kSigillo) : sigillati;
    if (sigillo && QCryptographicHash::hash(dati, QCryptographicHash::Sha256) != sigillati.right(kSigillo))
        return std::nullopt;
    QDataStream in(dati);
    in.setVersion(QDataStream::Qt_6_0);
    RegistroCorsa r;
    quint32 n = 0;
    in >> r.testa >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        qint16 file = 0;
        qint8 prima = 0;
        DocumentoMarcato d;
        in >> file >> d.chiave >> prima;
        d.file = file;
        d.prima = char(prima);
        if (file != host::file::TFATTU && file != host::file::TBOLLE && file != host::file::PROVVIGIONI)
            return std::nullopt;
        r.documenti.push_back(d);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return r;
}

// A line of the journal, checked: false for one that does not belong where it stands.
bool interpreta(StatoGiornale& s, const QByteArray& riga, const QList<QByteArray>& c)
{
    const auto voce = [&](const QByteArray& n) -> Voce* {
        bool ok = false;
        const int i = n.toInt(&ok);
        return ok && i >= 1 && i <= int(s.voci.size()) && n == QByteArray::number(i) ? &s.voci[size_t(i - 1)] : nullptr;
    };
    const bool soloFile = !s.integro && !s.registro &&
                          std::none_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return v.preparata; });
    if (c[0] == "F") {
        if (c.size() != 5 || !soloFile || c[1] != QByteArray::number(qsizetype(s.voci.size()) + 1) || (c[2] != "A" && c[2] != "S"))
            return false;
        Voce v;
        v.indice = int(s.voci.size()) + 1;
        v.accoda = c[2] == "A";
        v.nuovo = decodifica(c[3]);
        v.destinazione = decodifica(c[4]);
        s.voci.push_back(v);
        s.testa += riga;
        return true;
    }
    if (c[0] == "P") {
        Voce* v = voce(c[1]);
        if (c.size() != 7 || s.integro || s.registro || !v || v->preparata || !numero(c[2], v->base) || !leggiIdentita(c, 3, v->prima))
            return false;
        v->preparata = true;
        return true;
    }
    if (c[0] == "N") {
        if (c.size() != 3 || s.integro || s.registro)
            return false;
        const auto b = QByteArray::fromBase64Encoding(c[2], QByteArray::AbortOnBase64DecodingErrors);
        if (!b)
            return false;
        s.registro = leggiRegistro(*b);
        return s.registro && s.registro->testa == s.testa;
    }
    if (c[0] == "Z") {
        if (c.size() != 3 || s.integro || !s.registro || c[2] != QByteArray::number(qsizetype(s.voci.size())) ||
            !std::all_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return v.preparata; }))
            return false;
        s.integro = true;
        return true;
    }
    if (c[0] == "A") {
        Voce* v = voce(c[1]);
        if (c.size() != 11 || !s.integro || !v || !leggiIdentita(c, 3, v->decisa) || !leggiIdentita(c, 7, v->fatta))
            return false;
        v->pronto = decodifica(c[2]);
        return !v->pronto.isEmpty();
    }
    return false;
}

// Only whole lines count: a kill can leave the last one cut. The lines are read as far as each
// checks out; the message line of a start wherever it stands.
}  // namespace

StatoGiornale LeggiStatoGiornale(const QByteArray& testo, const QString& token)
{
    StatoGiornale s;
    const QByteArray t = token.toUtf8();
    s.catena = t;
    QByteArray dichiarata = t;  // the check the line before states
    bool vuota = false;         // an empty line: only a start's message may follow it
    qsizetype inizio = 0;
    for (qsizetype fine; (fine = testo.indexOf('\n', inizio)) >= 0; inizio = fine + 1) {
        const QByteArray riga = testo.mid(inizio, fine - inizio + 1);
        const qsizetype tab = riga.lastIndexOf('\t');
        if (tab < 0) {
            // The line a start's message opens with ends a line cut by a kill.
            s.danneggiato |= riga != "\n" || vuota;
            vuota = true;
            continue;
        }
        const QByteArray contenuto = riga.left(tab);
        const QByteArray verifica = riga.mid(tab + 1).chopped(1);
        const QList<QByteArray> c = contenuto.split('\t');
        if (c.size() == 3 && c[0] == "X" && c[1] == "0" && verifica == controllo(semeAvviso(t), contenuto)) {
            s.avviso = decodifica(c[2]);
            vuota = false;
            continue;
        }
        s.danneggiato |= vuota;
        vuota = false;
        const bool propria = verifica == controllo(dichiarata, contenuto);
        dichiarata = verifica;
        if (!s.danneggiato && propria && interpreta(s, riga, c)) {
            s.catena = verifica;
            continue;
        }
        s.danneggiato = true;
        if (propria && c.size() == 3 && c[0] == "N" && !s.registroOltre) {
            if (const auto b = QByteArray::fromBase64Encoding(c[2], QByteArray::AbortOnBase64DecodingErrors))
                s.registroOltre = leggiRegistro(*b);
        } else if (!propria && c[0] == "F" && c.size() >= 5) {
            Voce v;
            v.indice = c[1].toInt();
            v.nuovo = decodifica(c[3]);
            v.destinazione = decodifica(c[4]);
            s.nominate.push_back(v);
        } else if (!propria && c[0] == "A" && c.size() >= 3) {
            Voce v;
            v.indice = c[1].toInt();
            v.pronto = decodifica(c[2]);
            for (const Voce& w : s.voci)
                if (w.indice == v.indice) {
                    v.nuovo = w.nuovo;
                    v.destinazione = w.destinazione;
                }
            s.nominate.push_back(v);
        }
    }
    // An empty line before a line cut by a kill, or before nothing, opened a message its start never
    // finished; nothing else leaves one.
    s.danneggiato |= vuota;
    s.deciso = s.integro && !s.voci.empty() && std::all_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return !v.pronto.isEmpty(); });
    return s;
}

ScritturaGiornale::ScritturaGiornale(const QString& token, const QByteArray& catena)
    : token_(token.toUtf8()), catena_(catena.isEmpty() ? token_ : catena)
{
}

QByteArray ScritturaGiornale::riga(const QByteArray& contenuto)
{
    catena_ = controllo(catena_, contenuto);
    return contenuto + '\t' + catena_ + '\n';
}

QByteArray ScritturaGiornale::file(const VoceGiornale& v)
{
    const QByteArray r = riga("F\t" + QByteArray::number(v.indice) + (v.accoda ? "\tA\t" : "\tS\t") + codifica(v.nuovo) + '\t' +
                              codifica(v.destinazione));
    testa_ += r;
    return r;
}

QByteArray ScritturaGiornale::registrazione(const std::vector<VoceGiornale>& voci, const QByteArray& nota)
{
    QByteArray righe;
    for (const VoceGiornale& v : voci)
        righe += riga("P\t" + QByteArray::number(v.indice) + '\t' + QByteArray::number(v.base) + '\t' + identita(v.prima));
    righe += riga("N\t0\t" + nota.toBase64());
    return righe + riga("Z\t0\t" + QByteArray::number(qsizetype(voci.size())));
}

QByteArray ScritturaGiornale::decisione(const VoceGiornale& v)
{
    return riga("A\t" + QByteArray::number(v.indice) + '\t' + codifica(v.pronto) + '\t' + identita(v.decisa) + '\t' +
                identita(v.fatta));
}

QByteArray ScritturaGiornale::avviso(const QString& messaggio) const
{
    const QByteArray contenuto = "X\t0\t" + codifica(messaggio);
    return '\n' + contenuto + '\t' + controllo(semeAvviso(token_), contenuto) + '\n';
}

QByteArray DatiNota(const QByteArray& testa, const std::vector<DocumentoMarcato>& documenti)
{
    return scriviRegistro(testa, documenti);
}

namespace {

// A path as a run names its files: absolute, clean, no control character.
bool pulito(const QString& d)
{
    return d.startsWith(u'/') && QDir::cleanPath(d) == d && d.size() > 1 &&
           std::none_of(d.begin(), d.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// What the paths of a line say: one that is not the run's own, or (illeggibile) paths that do not fit
// one another with none of them plainly another's, as a changed byte leaves them.
struct Esame {
    QString file;
    bool illeggibile = false;
};

// The files of the run as the lines of other sources that check out name them, when one of them
// names every file (intera); else none.
QStringList propri(std::initializer_list<std::pair<const std::vector<Voce>*, bool>> fonti)
{
    QStringList p;
    for (const auto& [voci, intera] : fonti)
        for (const Voce& v : *voci)
            p << v.destinazione << v.nuovo << v.nuovo + QStringLiteral(".r");
    const bool intere = std::any_of(fonti.begin(), fonti.end(), [](const auto& f) { return f.second && !f.first->empty(); });
    return intere ? p : QStringList();
}

// verificata: a line that checks out, as the program wrote it. soloPronto: a line that does not, and
// names only the file that goes in place (its other paths, when known, are those of the run's own
// line for the file).
Esame esamina(const Voce& v, const QString& token, const QStringList& proprie, bool verificata, bool soloPronto)
{
    QStringList tenuti;  // the paths the line holds
    if (!soloPronto)
        tenuti << v.nuovo << v.destinazione;
    if (soloPronto || !v.pronto.isEmpty())
        tenuti << v.pronto;
    for (const QString& p : std::as_const(tenuti))
        if (!pulito(p))
            return {p.isEmpty() ? QStringLiteral("\"\"") : p};
    const QString coda = QLatin1Char('.') + token + QLatin1Char('.') + QString::number(v.indice);
    const bool pronto = v.pronto.isEmpty() || v.pronto == v.nuovo || v.pronto == v.nuovo + QStringLiteral(".r");
    if (pronto && (soloPronto ? !v.nuovo.isEmpty() : v.nuovo == v.destinazione + coda))
        return {};
    // The paths do not fit one another: the one named is one the run has not. With the run's files
    // unknown, a line as the program wrote it names the run's files as the run names them; in one
    // whose bytes changed, any of them (the run's own too) may stand for another.
    if (proprie.isEmpty() && verificata)
        return {v.nuovo != v.destinazione + coda ? (v.nuovo.endsWith(coda) ? v.destinazione : v.nuovo) : v.pronto};
    for (const QString& p : std::as_const(tenuti))
        if (!proprie.isEmpty() && !proprie.contains(p))
            return {p};
    return {QString(), true};
}

Esame estraneo(const std::vector<Voce>& voci, const QString& token, const QStringList& proprie, bool nominate = false)
{
    for (const Voce& v : voci)
        if (Esame e = esamina(v, token, proprie, !nominate, nominate && !v.pronto.isEmpty()); !e.file.isEmpty() || e.illeggibile)
            return e;
    return {};
}

bool stessiDocumenti(const std::vector<DocumentoMarcato>& a, const std::vector<DocumentoMarcato>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DocumentoMarcato& x, const DocumentoMarcato& y) {
        return x.file == y.file && x.chiave == y.chiave && x.prima == y.prima;
    });
}

// A journal written before its lines carried checks: its first line names, in five fields, the
// run's first file and its new file, or (a start's message alone) is empty before the message.
// avviso: the message such a start left in it.
bool formatoPrecedente(const QByteArray& testo, const QString& token, QString* avviso)
{
    const QList<QByteArray> righe = testo.split('\n');
    if (righe.size() < 2)
        return false;
    const QList<QByteArray> c = righe[0].split('\t');
    const bool file = c.size() == 5 && c[0] == "F" && c[1] == "1" && decodifica(c[3]) == decodifica(c[4]) + QLatin1Char('.') + token + QStringLiteral(".1");
    if (!file && !(righe[0].isEmpty() && righe[1].startsWith("X\t0\t") && righe[1].count('\t') == 2))
        return false;
    for (const QByteArray& r : righe)
        if (r.startsWith("X\t0\t") && r.count('\t') == 2)
            *avviso = decodifica(r.mid(4));
    return true;
}

}  // namespace

DecisioneCorsa DecidiCorsa(const QuadroCorsa& q)
{
    DecisioneCorsa d;
    const QString giornale = QStringLiteral("il suo giornale ") + q.percorso;
    const auto esito = [&](EsitoCorsa e, const QString& perche = {}) {
        d.esito = e;
        d.perche = perche;
        return d;
    };
    const auto documentiDellaNota = [&](bool sigillo) {
        if (const std::optional<RegistroCorsa> r = q.nota == 1 ? leggiRegistro(q.datiNota, sigillo) : std::nullopt) {
            d.documenti = r->documenti;
            d.documentiNoti = true;
        }
    };
    // A journal that is no plain file, or is not the program's own (another name may be a file of
    // the user's), is not read: only the note says what the run marked.
    const QString guasto = !q.guasto.isEmpty() ? q.guasto : NonDellaCorsa(q.fileGiornale);
    if (q.conGiornale && !guasto.isEmpty()) {
        documentiDellaNota(true);
        return esito(EsitoCorsa::Conservata, giornale + QLatin1Char(' ') + guasto);
    }
    // A run of the older format cannot be checked: told once, with the documents its note names.
    QString avvisoPrecedente;
    if (q.conGiornale && formatoPrecedente(q.giornale, q.token, &avvisoPrecedente)) {
        d.avviso = LeggiStatoGiornale(q.giornale, q.token).avviso;
        if (d.avviso.isEmpty())
            d.avviso = avvisoPrecedente;
        if (!d.avviso.isEmpty() && q.nota == 0)
            return esito(EsitoCorsa::Avviso);
        documentiDellaNota(!leggiRegistro(q.datiNota, false));
        return esito(EsitoCorsa::Accantonata, giornale + QStringLiteral(" è stato scritto da una versione precedente del programma e non "
                                                                         "può essere verificato"));
    }
    const StatoGiornale s = q.conGiornale ? LeggiStatoGiornale(q.giornale, q.token) : StatoGiornale{};
    d.catena = s.catena;
    d.avviso = s.avviso;
    // The note, read whole: its lines that name the files are checked as the journal's are.
    std::optional<RegistroCorsa> nota;
    StatoGiornale notati;
    if (q.nota == 1) {
        nota = leggiRegistro(q.datiNota);
        if (nota) {
            notati = LeggiStatoGiornale(nota->testa, q.token);
            if (notati.danneggiato || notati.testa != nota->testa || notati.voci.empty())
                nota.reset();
        }
    }
    // What the run marked: the note's, else the journal's own copy, else one past its damage whose
    // lines that name the files check out.
    std::optional<RegistroCorsa> registro = nota ? nota : s.registro;
    StatoGiornale oltre;
    if (!registro && s.registroOltre) {
        oltre = LeggiStatoGiornale(s.registroOltre->testa, q.token);
        if (!oltre.danneggiato && oltre.testa == s.registroOltre->testa && !oltre.voci.empty())
            registro = s.registroOltre;
    }
    if (registro) {
        d.documenti = registro->documenti;
        d.documentiNoti = true;
    }
    d.voci = s.integro ? s.voci : nota ? notati.voci : !oltre.voci.empty() ? oltre.voci : s.voci;
    d.decisa = s.deciso && !s.danneggiato;

    // Only the run's own files are ever touched. A line whose paths do not fit one another names the
    // one that is not the run's, as the other sources tell the run's files; none of them plainly
    // another's, the line is only unreadable.
    const QString estranea = QStringLiteral(", che non è un file dell'export");
    const auto voci = [](const StatoGiornale& g, bool intera) { return std::pair(&g.voci, intera); };
    const Esame delGiornale = estraneo(s.voci, q.token, propri({voci(notati, true), voci(oltre, true)}));
    const Esame oltreDanno = estraneo(s.nominate, q.token, propri({voci(s, s.integro), voci(notati, true), voci(oltre, true)}), true);
    if (!delGiornale.file.isEmpty() || !oltreDanno.file.isEmpty())
        return esito(EsitoCorsa::Conservata,
                     giornale + QStringLiteral(" nomina il file ") + (delGiornale.file.isEmpty() ? oltreDanno.file : delGiornale.file) + estranea);
    if (delGiornale.illeggibile)
        return esito(EsitoCorsa::Conservata, giornale + QStringLiteral(" è illeggibile"));
    for (const auto& [fonte, proprie] : {std::pair(&notati.voci, propri({voci(s, s.integro), voci(oltre, true)})),
                                         std::pair(&oltre.voci, propri({voci(s, s.integro), voci(notati, true)}))})
        if (const Esame e = estraneo(*fonte, q.token, proprie); !e.file.isEmpty() || e.illeggibile)
            return esito(EsitoCorsa::Conservata, QStringLiteral("i dati dell'azienda che lo descrivono ") +
                                                     (e.illeggibile ? QStringLiteral("sono danneggiati") : QStringLiteral("nominano il file ") + e.file + estranea));
    // The marks are taken back only while every prepared file is there: one that is gone may be in
    // place already, and its lines would be exported again. Such a run is told; with a journal and
    // a note kept, at every start.
    const auto annulla = [&](const QString& perche) {
        for (const Voce& v : d.voci)
            if (!q.identita(v.nuovo).esiste)
                return esito(q.conGiornale && q.nota == 1 ? EsitoCorsa::Conservata : EsitoCorsa::Accantonata,
                             perche + QStringLiteral(" e il file preparato ") + v.nuovo + QStringLiteral(" per ") + v.destinazione +
                                 QStringLiteral(" non esiste più: le sue righe possono essere già nel file ") + v.destinazione);
        return esito(EsitoCorsa::Annullata, perche);
    };
    // The journal and the note tell one run, or neither is believed.
    if (nota && (!nota->testa.startsWith(s.testa) || (s.registro && !stessiDocumenti(s.registro->documenti, nota->documenti))))
        return esito(EsitoCorsa::Conservata, giornale + QStringLiteral(" e i dati dell'azienda non descrivono lo stesso export"));
    // A file of the run that is not the plain file it made, or is not the program's own, is never
    // read, placed or removed as the run's.
    for (const Voce& v : d.voci)
        for (const QString& p : {v.nuovo, v.nuovo + QStringLiteral(".r"), v.pronto})
            if (const QString perche = p.isEmpty() ? QString() : NonDellaCorsa(q.identita(p)); !perche.isEmpty())
                return esito(EsitoCorsa::Conservata,
                             QStringLiteral("il file ") + p + QStringLiteral(" preparato per ") + v.destinazione + QLatin1Char(' ') + perche);

    if (!q.conGiornale) {
        if (q.nota != 1)
            return d;
        if (nota)
            return annulla(QStringLiteral("il suo giornale non è stato trovato"));
        // Nothing is left to act on: told once, its note forgotten.
        const bool precedente = bool(leggiRegistro(q.datiNota, false));
        documentiDellaNota(!precedente);
        return esito(EsitoCorsa::Accantonata, QStringLiteral("il suo giornale non è stato trovato e i dati dell'azienda che lo descrivono ") +
                                                  (precedente ? QStringLiteral("sono di una versione precedente del programma")
                                                              : QStringLiteral("sono danneggiati")));
    }
    // A start undid the run and committed: it was stopped before it could remove the journal.
    if (!s.avviso.isEmpty() && q.nota == 0)
        return esito(EsitoCorsa::Avviso);
    const bool qualcunoMarcato = registro && q.marcato &&
                                 std::any_of(registro->documenti.begin(), registro->documenti.end(), q.marcato);
    // A run the store does not know was never committed, or was completed and its journal put back
    // with its prepared files, or its documents are another run's now: marks found on them are never
    // taken back, and no export file is touched. Its prepared files go, and a run whose documents are
    // marked, or that had decided its files, is told.
    const auto forseScritto = [&](const Voce& v) {
        return esito(EsitoCorsa::Accantonata, QStringLiteral("i dati dell'azienda non lo registrano e il file preparato ") + v.nuovo +
                                                  QStringLiteral(" per ") + v.destinazione +
                                                  QStringLiteral(" non esiste più: le sue righe possono essere già nel file ") + v.destinazione);
    };
    const auto ignota = [&] {
        for (const Voce& v : d.voci)
            if (!q.identita(v.nuovo).esiste)
                return forseScritto(v);
        return esito(EsitoCorsa::Accantonata, qualcunoMarcato ? QStringLiteral("i dati dell'azienda non lo registrano e i suoi "
                                                                              "documenti sono contrassegnati come esportati")
                                                              : QStringLiteral("i dati dell'azienda non lo registrano"));
    };
    if (q.nota == 0 && qualcunoMarcato && (s.danneggiato || !s.integro))
        return ignota();
    if (s.danneggiato || (!s.integro && q.nota == 1)) {
        const QString perche = giornale + QStringLiteral(" è illeggibile");
        // What the run marked is known: taken back.
        if (registro)
            return annulla(perche);
        return esito(EsitoCorsa::Conservata, perche + (q.nota == 1 ? QStringLiteral(" e i dati dell'azienda che lo descrivono sono danneggiati")
                                                                     : QStringLiteral(" e i dati dell'azienda non lo registrano")));
    }
    if (!s.integro) {
        // Its registration begun and not ended: what it marked is taken back when known, else
        // nothing says whether it ever committed.
        const bool iniziata = std::any_of(s.voci.begin(), s.voci.end(), [](const Voce& v) { return v.preparata; });
        if (registro)
            return annulla(giornale + QStringLiteral(" è incompleto"));
        if (iniziata)
            return esito(EsitoCorsa::Conservata, giornale + QStringLiteral(" è incompleto e i dati dell'azienda non lo registrano"));
        return s.voci.empty() && s.avviso.isEmpty() ? d : esito(EsitoCorsa::Scartata);
    }
    // Registered. Without a note it was never committed, or a start completed it and forgot the
    // note (and was stopped before it removed the journal, or the journal was put back), or the
    // marks are another run's: it is completed only when every file is in place already.
    const auto inPosto = [&](const Voce& v) {
        return !v.pronto.isEmpty() && !q.identita(v.pronto).esiste && v.fatta.esiste && q.identita(v.destinazione) == v.fatta;
    };
    if (q.nota == 0) {
        if (!s.deciso && !qualcunoMarcato)
            return esito(EsitoCorsa::Scartata);
        if (s.deciso && std::all_of(s.voci.begin(), s.voci.end(), inPosto))
            return esito(EsitoCorsa::Completata);
        return ignota();
    }
    for (const Voce& v : s.voci) {
        if (inPosto(v) || (!v.pronto.isEmpty() && q.identita(v.pronto).esiste) || q.identita(v.nuovo).esiste)
            continue;
        const QString perche = QStringLiteral("il file preparato ") + v.nuovo + QStringLiteral(" per ") + v.destinazione +
                               QStringLiteral(" non esiste più");
        // A file in place keeps its lines, and so its documents their marks: one found there, or one
        // whose files are gone while the export file changed since the run copied it.
        for (const Voce& w : s.voci)
            if (inPosto(w) || (!q.identita(w.nuovo).esiste && (w.pronto.isEmpty() || !q.identita(w.pronto).esiste) &&
                               q.identita(w.destinazione) != w.prima))
                return esito(EsitoCorsa::Conservata, perche + QStringLiteral(": le righe dell'export possono essere già nel file ") + w.destinazione);
        return esito(EsitoCorsa::Annullata, perche);
    }
    return esito(EsitoCorsa::Completata);
}

LetturaGiornale LeggiGiornale(const QByteArray& giornale, const QByteArray& nota, const QString& token)
{
    LetturaGiornale l;
    const StatoGiornale s = LeggiStatoGiornale(giornale, token);
    l.file = qsizetype(s.voci.size());
    l.integro = s.integro;
    l.deciso = s.deciso;
    if (const std::optional<RegistroCorsa> r = leggiRegistro(nota)) {
        l.documenti = qsizetype(r->documenti.size());
        l.fileNota = qsizetype(LeggiStatoGiornale(r->testa, token).voci.size());
        l.notaRiscritta = scriviRegistro(r->testa, r->documenti) == nota;
    }
    return l;
}

}  // namespace cellarix::velmexpo
