// The print pass: the print module of the current choices checked and loaded, each of its lines
// parsed into the text it prints, and the pages laid out around the body rows.
#include "VELMPDOC/Documenti.h"

#include "VELMPDOC/DocumentiComuni.h"
#include "platform/ui/Ui.h"
#include "platform/win/FileLetto.h"
#include "platform/win/PuntoDiArresto.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/records/ArticleRecords.h"
#include "shared/text/VbText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace cellarix::velmpdoc {

namespace {

// Each field in a module line stands between these two marks. In the file they are the cp1252
// bytes AE and AF, so compila can look for them only in decoded text.
constexpr QChar kApre(0x00AE);
constexpr QChar kChiude(0x00AF);

}  // namespace

// ---------------------------------------------------------------- print modules

QString Documenti::FileModulo()
{
    // Each note of a run asks again for the same choices.
    FileDelModulo& u = fileModulo_;
    // The path depends on the module number, the label choice, the print type and the folder. A
    // new choice that affects the name has to join this test, or an old path would be returned.
    if (u.valido && u.modulo == m.Modulo && u.etichette == m.Etichette && u.tstampa == m.tstampa &&
        u.percorso == Percorso_dbvuoti)
        return u.file;
    u.file = fileModulo();
    // Stored after fileModulo has run, because that call may rewrite m.Modulo to 000. A key taken
    // before it would not match on the next note.
    u = {true, m.Modulo, m.Etichette, m.tstampa, Percorso_dbvuoti, u.file};
    return u.file;
}

// Builds the name from BO, a type code and the module number: number 000 with print type 0 and no
// labels gives BODAA000.IMG. Labels win over the print type, and a print type outside 0 to 3 adds
// no code.
QString Documenti::fileModulo()
{
    // The replacement is made in the member itself, so whoever reads m.Modulo afterwards sees 000
    // as well.
    if (vb::ValOZero(m.Modulo) == 0)
        m.Modulo = QStringLiteral("000");
    QString tipo;
    if (m.Etichette)
        tipo = QStringLiteral("ETI");
    else if (m.tstampa == 0)
        tipo = QStringLiteral("DAA");
    else if (m.tstampa == 1)
        tipo = QStringLiteral("DAS");
    else if (m.tstampa == 2)
        tipo = QStringLiteral("___");
    else if (m.tstampa == 3)
        tipo = QStringLiteral("DOC");
    return CartellaModuli(Percorso_dbvuoti) + QStringLiteral("BO") + tipo + m.Modulo + QStringLiteral(".IMG");
}

// Returns the refusal to show the user, or an empty string when the module can be printed. The
// lines are handed over only on acceptance; on a refusal the caller's list is left as it was.
QString Documenti::ControllaModulo(QStringList* righeModulo)
{
    const QString percorso = FileModulo();
    const QString risolto = win::resolvePath(percorso);
    struct stat visto {};
    const bool datato = ::stat(QFile::encodeName(risolto).constData(), &visto) == 0;
    // The remembered name is used again while the resolved path is the same, which saves cleaning
    // the path for every note. An empty path leaves the message's opening words alone.
    const QString nome = !percorso.isEmpty() && !modulo_.nome.isEmpty() && risolto == modulo_.risolto
                             ? modulo_.nome
                             : QStringLiteral("Il modulo di Stampa ") + (percorso.isEmpty() ? percorso : QDir::cleanPath(risolto));
    // Every note of a run checks the same module: while the file is the one read, so is the answer.
    const auto uguale = [&](const struct stat& a) {
        // Size and modification time alone could miss a file swapped for another of equal length.
        // The device, inode and change time are compared too, with both times down to the
        // nanosecond.
        return a.st_dev == visto.st_dev && a.st_ino == visto.st_ino && a.st_size == visto.st_size &&
               a.st_mtim.tv_sec == visto.st_mtim.tv_sec && a.st_mtim.tv_nsec == visto.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == visto.st_ctim.tv_sec && a.st_ctim.tv_nsec == visto.st_ctim.tv_nsec;
    };
    // Refusals are remembered like acceptances, so a bad module is not parsed again until the file
    // changes.
    if (datato && modulo_.nome == nome && uguale(modulo_.stato)) {
        if (righeModulo && modulo_.rifiuto.isEmpty())
            *righeModulo = modulo_.righe;
        return modulo_.rifiuto;
    }
    // Emptied before the file is opened: the returns for a failed open below store nothing, so the
    // next call tries the file again instead of finding an old answer.
    modulo_ = {};
    PuntoDiArresto("modulo");
    // Whatever stands under the name now is what is opened, without waiting, and checked as opened.
    QFile f;
    QString perche;
    // errno must be read before any other call can change it. The three cases tell a missing file,
    // one refused with a stated reason, and one that cannot be read.
    if (!win::apriPerLeggere(f, risolto, &perche)) {
        if (errno == ENOENT)
            return nome + QStringLiteral(" non Esiste. Impossibile proseguire.");
        if (errno == EINVAL)
            return nome + QLatin1Char(' ') + perche + QStringLiteral(". Impossibile proseguire.");
        return nome + QStringLiteral(" non può essere letto. Impossibile proseguire.");
    }
    struct stat stato {};
    // The state is taken from the open handle, not from the earlier stat: the name may have come
    // to mean another file in between, and the answer must be tied to the bytes really read.
    const bool letto = ::fstat(f.handle(), &stato) == 0;
    // Every result reached after the open goes through here to be remembered. Without a state from
    // fstat nothing is stored, since a later call could not tell whether the file had changed.
    const auto esito = [&](const QString& rifiuto, const QStringList& righe = {}) {
        if (letto)
            modulo_ = {nome, risolto, stato, rifiuto, righe};
        return rifiuto;
    };
    QString testo = cp1252::decode(f.readAll());
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final line end is dropped so that it does not count as a further line: A, CR LF, B, CR
    // LF gives two lines. An empty text is made an empty list, because split would return one
    // empty line.
    if (testo.endsWith(QLatin1Char('\n')))
        testo.chop(1);
    const QStringList righe = testo.isEmpty() ? QStringList{} : testo.split(QLatin1Char('\n'));
    // A module the print pass cannot lay out is refused before anything prints.
    if (righe.isEmpty())
        return esito(nome + QStringLiteral(" è vuoto. Impossibile proseguire."));
    if (righe.size() > 100)
        return esito(nome + QStringLiteral(" ha più di 100 righe (riga 101). Impossibile proseguire."));
    static const QRegularExpression corpo(QStringLiteral("\u00AEC([^\u00AF]*)\u00AF"));
    for (int i = 0; i < righe.size(); ++i) {
        const auto c = corpo.match(righe[i]);
        if (!c.hasMatch())
            continue;
        const QString dentro = c.captured(1);
        const qsizetype pv = dentro.indexOf(QLatin1Char(';'));
        // The first number is the body's height in lines, the second the lines taken by one row, 1
        // when absent. C20;2 gives ten rows a page. C1;2 is refused: with no row fitting,
        // EsaminaMovMag would start page after page without moving on through the rows.
        const double a = vb::ValOZero(dentro.left(pv < 0 ? dentro.size() : pv));
        const double b = pv < 0 ? 1 : vb::ValOZero(dentro.mid(pv + 1));
        if (b <= 0 || a < b)
            return esito(nome + QStringLiteral(" alla riga ") + QString::number(i + 1) +
                         QStringLiteral(" indica un corpo di ") + CStr(a) + QStringLiteral(" righe con ") + CStr(b) +
                         QStringLiteral(" righe per movimento. Impossibile proseguire."));
    }
    // A field whose numbers no Integer holds would stop the print pass halfway: refused here.
    for (int i = 0; i < righe.size(); ++i) {
        try {
            // The result is dropped here but stays in the cache of compilata, so the print pass
            // finds these lines already parsed.
            compilata(righe[i]);
        } catch (const std::overflow_error&) {
            return esito(nome + QStringLiteral(" alla riga ") + QString::number(i + 1) +
                         QStringLiteral(" indica un numero troppo grande. Impossibile proseguire."));
        }
    }
    if (righeModulo)
        *righeModulo = righe;
    return esito(QString(), righe);
}

// Loads the module into RigheModulo for the print pass. Errore is set to 1 on a refusal and never
// set back to 0, so the caller must start it at 0.
void Documenti::Verifica_ApreFileImg(int16_t& Errore, int16_t Chiude, int16_t& NrigheModulo)
{
    QStringList righe;
    QString rifiuto;
    // Lines checked beforehand are used once: they are moved out and the holder is reset, so the
    // following call checks the file again.
    if (Chiude == 0 && moduloControllato) {
        righe = std::move(*moduloControllato);
        moduloControllato.reset();
    } else {
        rifiuto = ControllaModulo(&righe);
    }
    if (!rifiuto.isEmpty()) {
        ui::beep();
        ui::messageBox(rifiuto, kTitolo, ui::Buttons::OK, ui::Icon::Information);
        Errore = 1;
        return;
    }
    // With Chiude at 1 the module is only checked: the line count and RigheModulo keep their
    // earlier values.
    if (Chiude == 1)
        return;
    NrigheModulo = int16_t(righe.size());
    // An empty line is put at index 0 so that module lines are numbered from 1. NrigheModulo does
    // not count it.
    RigheModulo = QStringList{QString()} + righe;
}

namespace {

// A character of the module as the byte the output device writes for it.
char byteDi(QChar c)
{
    return cp1252::encode(QStringView(&c, 1)).at(0);
}

// A number a module's field gives, as the print pass takes it (its whole part): one no Integer can
// hold stops the module as the language's overflow does, never wraps into another.
int16_t interoModulo(const QString& testo)
{
    // Cut before the conversion because CInt rounds: 2.7 must give 2, not 3.
    return vb::CInt(std::trunc(vb::ValOZero(testo)));
}

}  // namespace

// Reads a V field: variable number, an optional comma and digit, then layout and options after
// semicolons. V12,1;8L;.,2 gives var 12, Okv 1, width 8, alignment L, thousands separator and two
// decimals. Number 0 stands for literal text instead. Throws std::overflow_error when a number
// does not fit, and then nothing is cached.
Documenti::CampoLetto Documenti::campoV(const QString& campo)
{
    // A run prints the same module's fields for every note: each is read once.
    if (const auto it = campiV_.constFind(campo); it != campiV_.constEnd())
        return *it;
    CampoLetto l;
    const qsizetype pv = campo.indexOf(QLatin1Char(';'));
    // The opening mark and the V take positions 0 and 1, so a semicolon before position 3 leaves
    // no room for a number. Such a field is not marked valid, and compila leaves it out of the
    // line.
    if (pv >= 3) {
        l.valido = true;
        CampoV& c = l.c;
        const qsizetype virgola = campo.left(pv).indexOf(QLatin1Char(','));
        c.var = interoModulo(campo.mid(2, (virgola > 0 ? virgola : pv) - 2));
        if (virgola > 0)
            c.Okv = interoModulo(campo.mid(virgola + 1, 1));
        const QString corpoCampo = campo.mid(pv + 1, campo.size() - pv - 2);
        const qsizetype pv2 = corpoCampo.indexOf(QLatin1Char(';'));
        QString layout = pv2 >= 0 ? corpoCampo.left(pv2) : corpoCampo;
        const QString opzioni = pv2 >= 0 ? corpoCampo.mid(pv2 + 1) : QString();
        if (c.var == 0) {
            // Taken from the whole field, not from the split layout, so semicolons inside the text
            // survive. The fixed start at 4 fits a number written as the single digit 0: mark, V,
            // 0, semicolon. The closing mark and one quote at either end are removed.
            QString lett = campo.mid(4, campo.size() - 5);
            if (lett.startsWith(QLatin1Char('"')))
                lett.remove(0, 1);
            if (lett.endsWith(QLatin1Char('"')))
                lett.chop(1);
            l.letterale = cp1252::encode(lett);
        } else {
            const qsizetype virgolette = layout.indexOf(QLatin1Char('"'));
            // The fill character follows a quote and must be cut off before the alignment is
            // searched: a fill of L or R would otherwise be taken for the alignment letter. 8R"*
            // leaves 8R with * as the fill.
            if (virgolette >= 0) {
                if (virgolette + 1 < layout.size())
                    c.CarRiempi = byteDi(layout[virgolette + 1]);
                layout.truncate(virgolette);
            }
            qsizetype lettera = layout.indexOf(QLatin1Char('L'));
            if (lettera < 0)
                lettera = layout.indexOf(QLatin1Char('R'));
            if (lettera >= 0) {
                c.Allinea = char(layout[lettera].unicode());
                // The letter may stand before or after the width: L8 and 8L both give 8. When it
                // is not first, the last character is what gets dropped.
                c.Ncv = interoModulo(lettera == 0 ? layout.mid(1) : layout.left(layout.size() - 1));
            } else {
                c.Ncv = interoModulo(layout);
            }
            c.SepMiglia = opzioni.contains(QLatin1Char('.'));
            if (opzioni.contains(QLatin1Char('0')))
                c.SopprZero = '0';
            else if (opzioni.contains(QLatin1Char('#')))
                c.SopprZero = '#';
            const qsizetype v = opzioni.indexOf(QLatin1Char(','));
            if (v >= 0 && v + 1 < opzioni.size()) {
                c.conDecimali = true;
                QString d = opzioni.mid(v + 1, 1);
                // An asterisk in place of the digit means two decimals.
                c.Decimali = interoModulo(d.replace(QLatin1Char('*'), QLatin1Char('2')));
            }
            c.segno = opzioni.contains(QLatin1Char('-'));
        }
    }
    // The cache is emptied whole at 4096 fields, which bounds its memory; the fields still needed
    // are simply read again.
    if (campiV_.size() >= 4096)
        campiV_.clear();
    campiV_.insert(campo, l);
    return l;
}

// Cuts a module line from left to right into pieces that esamina can run for every row without
// parsing again. The end is recorded as Tronca when no opening mark is left, Intera when a field
// is broken or of unknown type, and Corpo at a body field, where reading stops.
Documenti::RigaCompilata Documenti::compila(const QString& testo)
{
    RigaCompilata r;
    QString riga = testo;
    // Noted for the whole line so that EsaminaMovMag can tell, without running the line, whether
    // it has anything to print at the foot of a continued page.
    r.f98 = riga.contains(QLatin1String("F98"));
    const auto letterale = [&r](const QString& t) {
        Pezzo p;
        p.testo = cp1252::encode(t);
        r.pezzi.push_back(std::move(p));
    };
    for (;;) {
        const qsizetype i = riga.indexOf(kApre);
        if (i < 0) {
            letterale(riga);
            r.fine = RigaCompilata::Tronca;
            return r;
        }
        const qsizetype j = riga.indexOf(kChiude);
        // A missing closing mark, or one standing before the opening mark, makes the rest of the
        // line plain text, marks included.
        if (j < 0 || j < i) {
            letterale(riga);
            r.fine = RigaCompilata::Intera;
            return r;
        }
        const QString campo = riga.mid(i, j - i + 1);
        const QChar tipo = campo.size() > 1 ? campo[1] : QChar();
        // Text before a body field is not kept, because esamina replaces that line's output
        // altogether.
        if (tipo != QLatin1Char('C') && i > 0)
            letterale(riga.left(i));
        Pezzo p;
        if (tipo == QLatin1Char('V')) {
            p.tipo = Pezzo::V;
            p.campo = campoV(campo);
            if (p.campo.valido)
                r.pezzi.push_back(std::move(p));
        } else if (tipo == QLatin1Char('C')) {
            // Without the mark and letter in front and the closing mark behind, C20;2 becomes
            // 20;2: twenty body lines, two for each row. Anything from the third part on is kept
            // as one text, semicolons included.
            const QString dentro = campo.mid(2, campo.size() - 3);
            const QStringList parti = dentro.split(QLatin1Char(';'));
            r.righeCorpo = interoModulo(parti.value(0));
            r.righeMovimento = parti.size() > 1 ? interoModulo(parti[1]) : int16_t(1);
            r.altri = parti.size() > 2;
            if (r.altri)
                r.altriParametri = dentro.section(QLatin1Char(';'), 2);
            r.fine = RigaCompilata::Corpo;
            return r;
        } else if (tipo == QLatin1Char('L')) {
            const QString dentro = campo.mid(2, campo.size() - 3);
            const qsizetype pv = dentro.indexOf(QLatin1Char(';'));
            p.tipo = Pezzo::L;
            p.n = interoModulo(pv < 0 ? dentro : dentro.left(pv));
            p.w = pv < 0 ? 10 : int(vb::CLng(std::trunc(vb::ValOZero(dentro.mid(pv + 1)))));
            r.pezzi.push_back(std::move(p));
        } else if (tipo == QLatin1Char('F')) {
            QString numero = campo.mid(2, campo.size() - 3);
            p.tipo = Pezzo::F;
            // An N in the field sets the piece's N and is taken off the end before the number is
            // read: F9N gives 9 with N set.
            p.N = campo.contains(QLatin1Char('N'));
            if (p.N)
                numero.chop(1);
            p.n = interoModulo(numero);
            r.pezzi.push_back(std::move(p));
        } else if (tipo == QLatin1Char('P')) {
            p.tipo = Pezzo::P;
            // Positions as the templates count them: the opening mark is 1.
            p.n = int16_t(campo.size() > 3 ? interoModulo(campo.mid(2)) - 1 : 0);
            r.pezzi.push_back(std::move(p));
        } else if (tipo == QLatin1Char('S')) {
            p.tipo = Pezzo::S;
            if (const qsizetype pv = campo.indexOf(QLatin1Char(';')); pv >= 0) {
                const QString a = campo.mid(pv + 1, 2).toUpper();
                p.stile = a == QLatin1String("NO") ? 'n' : a == QLatin1String("CO") ? 'c' : 0;
            }
            r.pezzi.push_back(std::move(p));
        } else {
            // An unknown letter ends the line here: the text before it is already among the
            // pieces, the field and all that follows are dropped.
            r.fine = RigaCompilata::Intera;
            return r;
        }
        riga.remove(0, j + 1);
    }
}

Documenti::Compilata Documenti::compilata(const QString& riga)
{
    if (const auto it = compilate_.constFind(riga); it != compilate_.constEnd())
        return *it;
    if (compilate_.size() >= 4096)
        compilate_.clear();
    // Held by shared pointer, so emptying the cache does not destroy lines that righeCompilate_
    // still uses. If compila throws, nothing is inserted.
    Compilata c = std::make_shared<const RigaCompilata>(compila(riga));
    compilate_.insert(riga, c);
    return c;
}

// Runs a parsed line's pieces in order and leaves the bytes in out. A flag set by an F piece acts
// on the pieces after it, through st, which starts afresh for each line. NrigheCorpo, NrigheMovim
// and AltriParCor change only at a body field, so the counts last while the row lines below it are
// printed.
void Documenti::esamina(const RigaCompilata& riga, QByteArray& out, int16_t& NrigheCorpo, int16_t& NrigheMovim,
                        QString& AltriParCor, int16_t RigadaStampare, int16_t Solo98, const Uscita& uscita)
{
    out.truncate(0);  // the last line's room is used again
    StatoRiga st;
    // Flag 98 marks the piece after it: blank on the page, the only piece on the continued page's foot.
    const auto accoda = [&](QByteArrayView pezzo) {
        // With Solo98 at 0 the piece after flag 98 is blanked; at 1 all the others are. Blanks
        // take the piece's exact width, so the columns after it do not shift. Flag 98 is spent on
        // one piece.
        const bool bianco = Solo98 == 1 ? st.Flag != 98 : st.Flag == 98;
        if (st.Flag == 98)
            st.Flag = 0;
        if (bianco)
            out.append(pezzo.size(), ' ');
        else
            out.append(pezzo);
    };
    for (const Pezzo& p : riga.pezzi) {
        switch (p.tipo) {
        case Pezzo::Letterale:
            accoda(p.testo);
            break;
        case Pezzo::V: {
            const CampoLetto& l = p.campo;
            if (l.c.var != 0) {
                // Laid straight into the line, blanked there when the piece is.
                const qsizetype prima = out.size();
                SostituisceVariabile(l.c, st, RigadaStampare, out);
                // The flag is tested after the substitution, which is handed st. Only the bytes
                // added from prima on are overwritten, so earlier pieces stay.
                const bool bianco = Solo98 == 1 ? st.Flag != 98 : st.Flag == 98;
                if (st.Flag == 98)
                    st.Flag = 0;
                if (bianco)
                    std::memset(out.data() + prima, ' ', size_t(out.size() - prima));
                break;
            }
            const QByteArray& lett = l.letterale;
            if (st.Flag == 0) {
                // Under flag 0 a literal is not printed but put aside in st.
                st.CostPostFlag = lett;
            } else if (st.Flag == 1) {
                if (m.AlfaBolla.trimmed().isEmpty())
                    accoda({});
            } else if (st.Flag >= 8 && st.Flag <= 11) {
                // Flags 8, 9 and 10 print their literal when the digit is 0, 1 or 2; flag 11
                // prints it for any value but 2. With 1, flags 9 and 11 print and the others leave
                // blanks of equal width.
                const int t = int(vb::ValOZero(Testo(RecVettore, 34, 1)));
                const bool si = (st.Flag == 8 && t == 0) || (st.Flag == 9 && t == 1) ||
                                (st.Flag == 10 && t == 2) || (st.Flag == 11 && t != 2);
                accoda(si ? lett : QByteArray(lett.size(), ' '));
            } else {
                accoda(lett);
            }
            break;
        }
        case Pezzo::L: {
            const QString lingua = Testo(testata(), 48, 1);
            const int16_t n = LeggiRecLingue(lingua, p.n);
            // The record holds texts of ten bytes from offset 29, counted from 1: the third starts
            // at 49. One beyond the record's end is replaced by ten blanks.
            const int da = 29 + 10 * (n - 1);
            QByteArray t = da >= RecLingua.size() ? QByteArray(10, ' ')
                                                  : RecLingua.mid(da, std::min<qsizetype>(10, RecLingua.size() - da));
            // The twenty extra blanks let a width above ten be filled: a full text can reach 30
            // bytes, and a greater width still gives 30.
            t.append(20, ' ');
            accoda(t.left(std::max(p.w, 0)));
            break;
        }
        case Pezzo::F:
            st.Nflag = p.N;
            st.Flag = p.n;
            // The read is done when the flag is met, so that it comes before the literals that
            // test the digit in RecVettore. The code's place in the header depends on the document
            // type.
            if (st.Flag >= 8 && st.Flag <= 11)
                LeggiRecSped(QStringLiteral("2"), Testo(testata(), m.TipoDoc == 0 ? 158 : 88, 2));
            break;
        case Pezzo::P:
            accoda(vb::Str(npag + p.n).toLatin1());
            break;
        case Pezzo::S:
            if (m.dstampa == 0 && p.stile && uscita.carattere)
                uscita.carattere(QString(QLatin1Char(p.stile)));
            break;
        }
    }
    // The fields before a body field have read and styled what they name; the line is the body's.
    if (riga.fine == RigaCompilata::Corpo) {
        NrigheCorpo = riga.righeCorpo;
        NrigheMovim = riga.righeMovimento;
        if (riga.altri)
            AltriParCor = riga.altriParametri;
        // This exact text is how EsaminaMovMag recognises the body line; the two must be changed
        // together.
        out = QByteArrayLiteral("CorpoBolla");
        return;
    }
    // Only a line read to its end loses its trailing blanks; one cut short by a broken or unknown
    // field keeps them.
    if (riga.fine == RigaCompilata::Tronca) {
        qsizetype n = out.size();
        while (n > 0 && out[n - 1] == ' ')
            --n;
        out.truncate(n);
    }
}

// The same run for a caller that holds one line as text: it shares the cache of compilata and
// gives the result back decoded.
void Documenti::EsaminaRiga(QString riga, QString& RigaSt, int16_t& NrigheCorpo, int16_t& NrigheMovim,
                            QString& AltriParCor, int16_t RigadaStampare, int16_t Solo98, const Uscita& uscita)
{
    QByteArray b;
    esamina(*compilata(riga), b, NrigheCorpo, NrigheMovim, AltriParCor, RigadaStampare, Solo98, uscita);
    RigaSt = cp1252::decode(b);
}

// ---------------------------------------------------------------- print pass

namespace {

// Negative zero does not count: it compares equal to 0 but is not the value a new row holds.
bool zero(double v)
{
    return v == 0 && !std::signbit(v);
}

// A body row as made, never written.
bool intatta(const RigaCorpo& r)
{
    // isNull and not isEmpty: a string that was assigned an empty but non-null value has been
    // written, and its row is to be cleared.
    for (const QString* t : {&r.CodArt, &r.CodNomenclatura, &r.DescrRiga1, &r.DescrRiga2, &r.DescrNomencl1,
                             &r.DescrNomencl2, &r.UnMisRiga, &r.UnMisSecondaria, &r.Colore})
        if (!t->isNull())
            return false;
    return zero(r.Quantita) && zero(r.Colli) && r.PezziPerCollo == 0 && zero(r.QtaSecondaria) && zero(r.PesoNetto) &&
           zero(r.PesoLordo) && zero(r.GradoAlcolico) && zero(r.Moltiplicatore);
}

}  // namespace

// Returns false, with nothing printed, when the module is refused, no row passes the filters or
// the grouping stops; true once the pages have been written. The module is loaded before the rows
// are read, so a bad one costs no scan.
bool Documenti::EsaminaMovMag(const Uscita& uscita)
{
    // A note of few rows leaves most of the hundred as they were made: only the others are cleared.
    for (RigaCorpo& r : RigheCorpo)
        if (!intatta(r))
            r = RigaCorpo{};
    int16_t LineaCorpo = 0, NrigheCorpo = 0, NrigheMovim = 0;
    QString AltriParCor;
    // scansioneRighe starts from PMovMag as its first row number and moves it on, so it must be
    // back at 0 for every document.
    PMovMag = 0;
    npag = 0;
    int indice = 0;
    int16_t Errore = 0, NrigheModulo = 0;
    Verifica_ApreFileImg(Errore, 0, NrigheModulo);
    if (Errore == 1)
        return false;
    OrdMovMag.clear();
    const int16_t trovate = scansioneRighe();
    if (trovate == 0) {
        ui::beep();
        ui::messageBox(QStringLiteral("Non ci sono righe del documento scelto che soddisfano le selezioni impostate"),
                       kTitolo, ui::Buttons::OK, ui::Icon::Information);
        if (fuoco)
            fuoco(QStringLiteral("NumeroBolla"));
        return false;
    }
    int righe = trovate;
    const bool vino = m.tstampa == 0 || m.tstampa == 1;
    if (vino) {
        bool fermo = false;
        // The count may fall below the rows found, since rows are merged or left out when
        // unreadable. If it falls to zero the page is still printed, with a blank body.
        righe = raggruppa(fermo);
        if (fermo)
            return false;
    }
    const bool paginaStampante = m.dstampa == 0 && !m.Etichette;
    // The module is read into its pieces once; a module changed on disk comes as other lines.
    if (RigheModulo != moduloCompilato_) {
        righeCompilate_.clear();
        // The empty line at index 0 is compiled too, which keeps these indexes equal to the
        // module's line numbers.
        for (const QString& r : RigheModulo)
            righeCompilate_.push_back(compilata(r));
        moduloCompilato_ = RigheModulo;
    }
    const Compilata vuota = compilata(QString());
    const auto modulo = [&](int L) -> const RigaCompilata& {
        return L >= 1 && size_t(L) < righeCompilate_.size() ? *righeCompilate_[size_t(L)] : *vuota;
    };
    QString testo;
    const auto scrivi = [&](const QByteArray& r) {
        if (uscita.rigaByte) {
            uscita.rigaByte(r);
        } else {
            testo = cp1252::decode(r);
            uscita.riga(testo);
        }
    };
    const QByteArray bianca;
    bool erroreRilettura = false;
    QByteArray RigaSt;
    // L is moved by the body code as well as by the loop: it goes back to the body line for each
    // row, and to 0 to start another page.
    for (int L = 1; L <= NrigheModulo; ++L) {
        // Counted before the line is run, so a page number in the first line is already right.
        if (L == 1)
            ++npag;
        esamina(modulo(L), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, 0, 0, uscita);
        if (RigaSt == "CorpoBolla")
            LineaCorpo = int16_t(L);
        if (LineaCorpo == 0) {
            scrivi(RigaSt);
            continue;
        }
        // Whole rows only: 20 body lines at 3 for each row give 6 rows, so 18 lines are written.
        const int perPagina = NrigheMovim > 0 ? NrigheCorpo / NrigheMovim : 0;
        for (int k = 0; k < perPagina; ++k) {
            // The lines just below the body line are the row's pattern. Going back to the body
            // line before each row uses the same pattern again, and after the last one L stands at
            // the pattern's end, where the module goes on.
            L = LineaCorpo;
            ++indice;
            // Rows past the last are written as blank lines so that the foot keeps its place on
            // the page.
            if (indice > righe) {
                for (int r = 0; r < NrigheMovim; ++r) {
                    ++L;
                    scrivi(bianca);
                }
                continue;
            }
            bool letta = true;
            // Wine documents print from RigheCorpo, filled by raggruppa; the others need the
            // record itself in RecMovmag. indice counts from 1, the stored rows and the row
            // numbers from 0.
            if (!vino && size_t(indice - 1) < righeLette.size()) {
                RecMovmag = righeLette[size_t(indice - 1)];
            } else if (!vino) {
                letta = letturaRiga(int16_t(indice - 1));
                if (!letta) {
                    // An empty record replaces whatever the failed read left, and the row's lines
                    // are written blank. The user is told once, however many rows fail.
                    RecMovmag = vuoto(rec::RecMovmag::type);
                    if (!erroreRilettura)
                        ui::messageBox(QStringLiteral("Errore nella lettura dei Movimenti di magazzino "), kTitolo,
                                       ui::Buttons::OK, ui::Icon::Information);
                    erroreRilettura = true;
                }
            }
            for (int r = 0; r < NrigheMovim; ++r) {
                ++L;
                if (!letta) {
                    scrivi(bianca);
                    continue;
                }
                esamina(modulo(L), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 0, uscita);
                scrivi(RigaSt);
            }
        }
        LineaCorpo = 0;
        // More rows remain, so this page is closed as a continued one. With 25 rows at 10 a page,
        // indice is 10, then 20, then 30: the first two pages are continued, the third goes on to
        // the normal foot.
        if (righe > indice) {
            for (int j = L; j <= NrigheModulo; ++j) {
                // Of the foot only the pieces after flag 98 print here; lines without that flag
                // are written blank, so the page keeps its length.
                if (modulo(j).f98)
                    esamina(modulo(j), RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 1, uscita);
                else
                    esamina(*vuota, RigaSt, NrigheCorpo, NrigheMovim, AltriParCor, int16_t(indice), 0, uscita);
                scrivi(RigaSt);
            }
            if (paginaStampante && uscita.nuovaPagina)
                uscita.nuovaPagina();
            // The loop's own increment brings this to 1, so the module starts again from its first
            // line and the page number goes up.
            L = 0;
        }
    }
    // Closes the last page; the continued ones were closed above.
    if (paginaStampante && uscita.nuovaPagina)
        uscita.nuovaPagina();
    return true;
}

}  // namespace cellarix::velmpdoc
