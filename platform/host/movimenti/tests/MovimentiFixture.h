/*
 * Sets up the data that the posting tests work on and reads back what they leave. riga builds a
 * row that passes validation with no default applied, so a test can spoil one field and know what
 * caused the outcome; MovimentiTest writes the tables that row refers to, and registra validates
 * and posts it. The readers go to the files through the record manager, not through the posting
 * library, so a result is not checked with the code that produced it. SetUp must have opened the
 * files under H before a writer or reader is used.
 */
#pragma once
// A company with two deposits, a few causals and articles written through the record manager, and
// the helpers to build movement rows and read back what a posting left.
#include "platform/host/RecordManager.h"
#include "platform/host/movimenti/Movimenti.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <initializer_list>
#include <optional>

namespace cellarix::host::prova {

namespace RMov = rec::RecRMov;
namespace Movmag = rec::RecMovmag;
namespace Conart = rec::RecConart;

// Record manager file numbers. scrivi does not check that an image belongs to the file it is
// given, so each writer must pair them correctly.
inline constexpr int16_t Angart = 1, Clifor = 3, ConartF = 4, MovmagF = 8, Tabazi = 14, Tabcom = 15;

// FlagProgressivi with "1" at the given positions (from 1).
inline QString flag(std::initializer_list<int> posizioni)
{
    // Positions count from 1 and characters from 0: flag({5, 6}) gives "0000110000" and thirty
    // more zeros. A position must lie between 1 and 40.
    QString f(40, u'0');
    for (int p : posizioni)
        f[p - 1] = u'1';
    return f;
}

// A row as the trade register builds it for a category movement, every other position NUL.
inline rec::Record riga(const QString& articolo = u"VINO001"_qs,
                        const QString& causale = u"261"_qs, const QString& quantita = u"12.5"_qs)
{
    rec::Record r(RMov::type);
    r.set(RMov::CodDep, u"001");
    r.set(RMov::CodArt, articolo);
    r.set(RMov::datdoc, u"20240131");
    r.set(RMov::CodCausale, causale);
    r.set(RMov::NumDoc, u"999999");
    r.set(RMov::tipodoc, u"C");
    r.set(RMov::QtaMov, quantita);
    r.set(RMov::ValoreMov, u"0");
    r.set(RMov::IndClFo, u"1");
    // Six zeros mean no customer: the row passes check 26 although IndClFo is "1".
    r.set(RMov::codclfo, u"000000");
    r.set(RMov::AgenteMov, u"");
    // Four characters replace four, so the offsets after 77 stay where they are.
    r.image().replace(77, 4, "111 ");
    r.set(RMov::DepContr, u"");
    r.set(RMov::Desart, u"Rosso di collina");
    r.set(RMov::Desart2, u"");
    r.set(RMov::ProgrMov, u"000000");
    r.set(RMov::DatReg, u"20240131");
    r.set(RMov::stornocau, u"1");
    r.set(RMov::ZonaMov, u"");
    r.set(RMov::SottozonaMov, u"");
    r.set(RMov::UnMis, u"LT");
    r.set(RMov::Moltip, u"1");
    r.set(RMov::CODIVA, u"");
    r.set(RMov::ValoreValuta, u"0");
    r.set(RMov::CambioValuta, u"1");
    r.set(RMov::CodValuta, u"");
    r.set(RMov::Lotto, u"");
    return r;
}

inline QByteArray esitiNuovi()
{
    // The buffer is 101 bytes long with its NUL, which segnati also scans without harm because it
    // is not "1".
    QByteArray e(100, '0');
    e.append('\0');
    return e;
}

// The positions flagged "1", as check numbers.
inline QList<int> segnati(const QByteArray& esiti)
{
    QList<int> n;
    for (int i = 0; i < esiti.size(); ++i)
        if (esiti.at(i) == '1')
            n << i;
    return n;
}

class MovimentiTest : public ::testing::Test {
protected:
    static constexpr qintptr H = 201;

    void SetUp() override
    {
        // The order matters: the company must exist before the handle is initialised, and the
        // files must be open before the writers run. An ASSERT that fails inside a writer leaves
        // only that writer, so SetUp goes on to the next one.
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        ASSERT_EQ(VBInit(H), 1);
        for (int16_t f : {Angart, Clifor, ConartF, MovmagF, Tabazi, Tabcom})
            ASSERT_EQ(AperturaFile(H, f, 2), 1);
        deposito("001");
        deposito("002");
        // Loads into "other loads" and their value, unloads into "other unloads" and the value sold:
        // what the movement clean-up takes back.
        causale("261", '1', flag({5, 6}));
        causale("262", '2', flag({9, 10}));
        // 263 and 264 flag positions 3 and 1, which the clean-up does not take back from. 265
        // flags progressives but has no load or unload sign, and 270 calls up a causal 271 that is
        // not written.
        causale("263", '1', flag({3, 6}));
        causale("264", '1', flag({1}));
        causale("265", '0', flag({5, 6}));
        causale("025", '1', flag({5, 6}), '1');
        causale("270", '1', flag({5, 6}), '0', "271");
        articolo("VINO001", "Rosso di collina", "LT", "22");
        articolo("CAT01", "Categoria rossi", "LT", "");
        codiceIva("22");
        cliente('C', "000123");
        agente("000007");
    }

    void TearDown() override { VBEnd(H); }

    void scrivi(int16_t file, const QByteArray& immagine)
    {
        ASSERT_EQ(ScritturaRec32(H, file, immagine), 1) << immagine.left(30).constData();
        // Unlocked at once, so that the fixture holds no lock on a record that a posting or a
        // second program has to change.
        UnlockRec(H, file, immagine, 1);
    }

    void deposito(const QString& codice)
    {
        rec::Record d(rec::RecDeposito::type);
        d.set(rec::RecDeposito::CodTabella, u"DP ");
        d.set(rec::RecDeposito::CodDeposito, codice);
        d.set(rec::RecDeposito::DescrDeposito, u"Deposito "_qs + codice);
        scrivi(Tabazi, d.image());
    }

    void causale(const QString& codice, char segno, const QString& flagProgressivi,
                 char controparte = '0', const QString& richiamata = u"000"_qs)
    {
        rec::Record c(rec::RecCaum::type);
        c.set(rec::RecCaum::CodTabella, u"CM ");
        c.set(rec::RecCaum::CodCaum, codice);
        c.set(rec::RecCaum::DescrCausale, u"Causale "_qs + codice);
        c.set(rec::RecCaum::CausaleRichiamata, richiamata);
        c.set(rec::RecCaum::FlagProgressivi, flagProgressivi);
        c.set(rec::RecCaum::SegnoCausale, QString(QChar(segno)));
        // With "0" the causal asks for no party, so a row with a blank DepContr and no customer is
        // accepted.
        c.image()[42] = controparte;
        scrivi(Tabcom, c.image());
    }

    void articolo(const QString& codice, const QString& descrizione, const QString& um,
                  const QString& iva)
    {
        rec::Record a(rec::RecAngart::type);
        a.set(rec::RecAngart::CodArt, codice);
        a.set(rec::RecAngart::DescrArt, descrizione);
        a.set(rec::RecAngart::UnMisPrinc, um);
        a.set(rec::RecAngart::CodIvaArt, iva);
        scrivi(Angart, a.image());
    }

    void codiceIva(const QByteArray& codice)
    {
        // A blank image of full length with the key laid over it: byte 0 stays blank, the table
        // code takes bytes 1-3 and the VAT code starts at 4, so "22" is stored with a blank after
        // it.
        QByteArray c(rec::RecCodIva::type.length, ' ');
        c.replace(1, 3, "CI ");
        c.replace(4, codice.size(), codice);
        scrivi(Tabcom, c);
    }

    void cliente(char tipo, const QByteArray& codice)
    {
        QByteArray c(rec::RecClifor::type.length, ' ');
        c[1] = tipo;
        c.replace(2, 6, codice);
        scrivi(Clifor, c);
    }

    void agente(const QByteArray& codice)
    {
        QByteArray a(rec::RecAgente::type.length, ' ');
        a.replace(1, 3, "AG ");
        a.replace(4, 6, codice);
        scrivi(Tabazi, a);
    }

    // The company parameters with the movement counter and the fiscal-year start.
    void parametri(int32_t contatore, int32_t inizioEsercizio = 20240101)
    {
        rec::Record p(rec::RecParAzienda::type);
        p.set(rec::RecParAzienda::CodTabella, u"PAZ");
        // The counter is a binary number, not digits: 41 is stored as the byte 41 followed by
        // three zero bytes.
        qToLittleEndian<int32_t>(contatore, p.image().data() + 120);
        qToLittleEndian<int32_t>(inizioEsercizio, p.image().data() + 168);
        p.image()[210] = 'Z';
        scrivi(Tabazi, p.image());
    }

    std::optional<QByteArray> leggiParametri()
    {
        // The same buffer takes the key in and brings the record out. A result of 0 or less is
        // treated as no record.
        QByteArray p(rec::RecParAzienda::type.length, ' ');
        p.replace(1, 3, "PAZ");
        if (LetturaEqRec32(H, Tabazi, 1, p, 0) <= 0)
            return std::nullopt;
        return p;
    }

    // As the registers read it: 0 when there is no record.
    int32_t contatore()
    {
        const auto p = leggiParametri();
        return p ? qFromLittleEndian<int32_t>(p->constData() + 120) : 0;
    }

    int16_t convalida(QByteArray& r, QByteArray& esiti)
    {
        return ExS_ValidateRMov(H, r, esiti, 1);
    }

    // Validates and posts as the programs do; the result of the posting, or of a refusal.
    int16_t registra(rec::Record r)
    {
        // Validation writes its defaults into this copy, which is then what gets posted; the
        // caller's record stays as it was built.
        QByteArray riga = r.image();
        QByteArray esiti = esitiNuovi();
        const int16_t v = ExS_ValidateRMov(H, riga, esiti, 1);
        if (v != 0)
            return v;
        return ExS_ToRMov(H, riga, esiti, 1, 0, 0);
    }

    QList<QByteArray> movimenti()
    {
        QList<QByteArray> tutti;
        QByteArray m(Movmag::type.length, ' ');
        // Each read overwrites m, so the list keeps its own value of every movement. The scan ends
        // at the first error code other than 0.
        for (LetturaFirstRec32(H, MovmagF, 1, m); SpGetErcode() == 0;
             LetturaNextRec32(H, MovmagF, m, 1))
            tutti << m;
        return tutti;
    }

    // The movement the last posting wrote: the one numbered with the counter.
    QByteArray ultimoMovimento()
    {
        // Counter 42 is looked for as "00042" in bytes 46-50. The number points to one movement
        // only as long as the counter has not returned to a value that an older movement still
        // carries; with no match the result is empty.
        const QByteArray numero = QByteArray::number(contatore()).rightJustified(5, '0');
        for (const QByteArray& m : movimenti())
            if (m.mid(46, 5) == numero)
                return m;
        return {};
    }

    std::optional<QByteArray> conart(const QByteArray& dep, const QByteArray& art)
    {
        QByteArray c(Conart::type.length, ' ');
        c.replace(1, 3, dep);
        c.replace(4, art.size(), art);
        // The last part of the key, after the deposit at 1 and the article at 4; the postings are
        // looked up with six zeros here.
        c.replace(17, 6, "000000");
        if (LetturaEqRec32(H, ConartF, 1, c, 0) <= 0)
            return std::nullopt;
        return c;
    }

    // Being a member, the company is destroyed after TearDown, so VBEnd still finds it in place.
    cellarix::testing::TempCompany azienda;
};

}  // namespace cellarix::host::prova
