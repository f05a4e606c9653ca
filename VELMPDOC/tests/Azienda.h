/*
 * Builds in memory the data the tests load, and holds print templates beside it. Each record
 * starts as the fresh image of its record type, is filled by byte offset through chained setters
 * and becomes one JSON line with the hex of that image; azienda() joins such lines into one text.
 * The helper functions fix the offsets of the common record kinds, and callers vary a record by
 * writing again over what a helper wrote. Records are tied together only by repeated codes, so a
 * code changed in one record must be changed in those that refer to it.
 */
#pragma once
// The small company the tests of VELMPDOC print from: company and deposit records, a customer with an
// alternate destination, a transporter, wine articles of one nomenclature code, a delivery note of five
// rows (one a description row, one of olive oil) and an invoice of one row; and the print modules.
#include "VELMPDOC/Testi.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"

#include <QByteArray>
#include <QString>

#include <iterator>

namespace cellarix::velmpdoc::prova {

// A record given by offsets, as a line the data tool loads.
class Immagine {
public:
    // The first argument is ignored: the type name written to the JSON comes from the RecordType,
    // so a caller may pass an empty string there. Bytes that no setter touches keep the content of
    // a newly made record.
    Immagine(const char*, const rec::RecordType& t)
        : tipo_(t.name.data(), qsizetype(t.name.size())), b_(rec::Record(t).image())
    {
    }
    // Setters return the object itself so that calls chain. They run from left to right, and of
    // two writes to the same offset the last one stays. Offsets are byte positions in the stored
    // layout, the lowest used here being 1.
    Immagine& t(int off, int w, const QString& s) { ScriviTesto(b_, off, w, s); return *this; }
    // The numeric setters take no width because the value's type fixes it: 8 bytes for a double, 4
    // for a float or an int32_t, 2 for an int16_t. In articolo() the floats at 80, 84 and 88
    // therefore end just before the text at 92.
    Immagine& d(int off, double v) { ScriviDoppio(b_, off, v); return *this; }
    Immagine& f(int off, float v) { ScriviSingolo(b_, off, v); return *this; }
    Immagine& l(int off, int32_t v) { ScriviLungo(b_, off, v); return *this; }
    Immagine& i(int off, int16_t v) { ScriviIntero(b_, off, v); return *this; }
    QByteArray json() const
    {
        // Hex lets the binary numbers of the image travel inside JSON text. The type name is
        // inserted without escaping, and the final newline is what allows records to be joined
        // with a plain +.
        return QByteArray("{\"type\":\"") + tipo_ + "\",\"_image\":\"" + b_.toHex() + "\"}\n";
    }

private:
    QByteArray tipo_;
    QByteArray b_;
};

// The key fills offsets 1 to 13: three characters of kind, then ten of code. A two-letter kind is
// passed with its trailing blank, as in "DP ", to fill the three places.
inline Immagine tabella(const char* tipo, const rec::RecordType& t, const QString& kind, const QString& codice)
{
    return Immagine(tipo, t).t(1, 3, kind).t(4, 10, codice);
}

// The texts from code to postcode lie end to end: 1+6=7, 7+40=47, 47+35=82, 82+25=107, 107+2=109.
// Changing one width would shift the start of the fields after it.
inline Immagine anagrafica(const QString& codice, const QString& nome, const QString& via, const QString& citta,
                    const QString& prov, const QString& cap, const QString& piva)
{
    return Immagine("RecAnagra", rec::RecAnagra::type)
        .t(1, 6, codice).t(7, 40, nome).t(47, 35, via).t(82, 25, citta).t(107, 2, prov).t(109, 5, cap).t(130, 16, piva)
        .t(357, 3, QStringLiteral("IT"));
}

// The values not taken as parameters are those of a wine; an article of another kind overwrites
// them afterwards at offset 92. The categoria is itself an article code: VINO01 and VINO02 name
// CAT001, which azienda() stores as an article too.
inline Immagine articolo(const QString& codice, const QString& descr, const QString& categoria, const QString& nomencl)
{
    return Immagine("RecAngart", rec::RecAngart::type)
        .t(1, 13, codice).t(14, 30, descr).t(76, 2, QStringLiteral("LT")).f(80, 0.75f).f(84, 1.3f).f(88, 0.75f)
        .t(92, 2, QStringLiteral("VI")).t(94, 3, QStringLiteral("ROS")).t(119, 13, categoria)
        .t(407, 15, QStringLiteral("13.5  Rosso")).t(464, 8, nomencl);
}

// A row of a document: key 1 of its own, key 2 the document's reference.
inline Immagine movimento(const QString& rif51, const QString& alfa, const QString& numero, const QString& serie,
                   const QString& causale, int riga, const QString& codArt, double qta, const QString& descr,
                   const QString& descr2 = QString())
{
    // Three digits with leading zeros: row 4 becomes "004", which then gives "000004" at offset 4,
    // "00004" at 46 and "004" at 82.
    const QString r = QStringLiteral("%1").arg(riga, 3, 10, QLatin1Char('0'));
    // The bytes at 4 to 9 depend only on the row number, so rows with the same number in two
    // documents would start key 1 alike. A caller adding a second document replaces them, for
    // example with "F00000". From 51 on, rif51, alfa, numero and serie must repeat the values in
    // the document's header record.
    return Immagine("RecMovmag", rec::RecMovmag::type)
        .t(1, 3, QStringLiteral("002")).t(4, 6, QStringLiteral("000") + r).t(10, 13, codArt)
        .t(23, 8, QStringLiteral("20261129")).t(31, 8, QStringLiteral("20261129")).t(39, 1, QStringLiteral("B"))
        .t(40, 6, numero).t(46, 5, QStringLiteral("00") + r)
        .t(51, 3, rif51).t(54, 8, QStringLiteral("20261129")).t(62, 1, alfa).t(63, 6, numero).t(69, 1, serie)
        .t(70, 8, QStringLiteral("20261129")).t(78, 1, QStringLiteral("0")).t(79, 3, causale).t(82, 3, r)
        .l(132, 123).t(147, 30, descr).t(177, 30, descr2).t(207, 2, QStringLiteral("BT")).d(216, qta)
        .d(224, 4.5).d(240, qta * 4.5).t(252, 3, QStringLiteral("020")).i(256, 10);
}

inline QByteArray azienda()
{
    QByteArray j;
    j += tabella("RecAzienda_AZ1", rec::RecAzienda_AZ1::type, QStringLiteral("AZ1"), QString())
             .t(15, 40, QStringLiteral("Cantina di Prova S.r.l.")).json();
    j += tabella("RecAzienda_AZ2", rec::RecAzienda_AZ2::type, QStringLiteral("AZ2"), QString())
             .t(83, 25, QStringLiteral("Via delle Vigne 7")).t(108, 5, QStringLiteral("53100"))
             .t(113, 25, QStringLiteral("Castelprova")).t(138, 2, QStringLiteral("SI")).json();
    // AZ3 and AZ4 carry nothing but their key, so the records can be found while their fields stay
    // at the initial content.
    j += tabella("RecAzienda_AZ3", rec::RecAzienda_AZ3::type, QStringLiteral("AZ3"), QString()).json();
    j += tabella("RecAzienda_AZ4", rec::RecAzienda_AZ4::type, QStringLiteral("AZ4"), QString()).json();
    j += tabella("RecDeposito", rec::RecDeposito::type, QStringLiteral("DP "), QStringLiteral("000"))
             .t(15, 20, QStringLiteral("Cantina")).json();
    // The delivery note names this deposit, and its position matters: it is the second one
    // although its code is 002, which lets a test tell a lookup by code from one by number.
    j += tabella("RecDeposito", rec::RecDeposito::type, QStringLiteral("DP "), QStringLiteral("002"))
             .t(15, 20, QStringLiteral("Magazzino Porto")).t(35, 35, QStringLiteral("Via del Porto 3"))
             .t(70, 25, QStringLiteral("Livorno")).t(95, 2, QStringLiteral("LI")).t(97, 5, QStringLiteral("57100")).json();
    j += tabella("RecGruppoMerc", rec::RecGruppoMerc::type, QStringLiteral("GM "), QStringLiteral("VI"))
             .t(14, 20, QStringLiteral("Vini")).json();
    j += tabella("RecCaum", rec::RecCaum::type, QStringLiteral("CM "), QStringLiteral("050"))
             .t(14, 20, QStringLiteral("Vendita")).t(93, 1, QStringLiteral("1")).json();
    // The code joins two parts, "2" and "01". The note carries the "01" at its offset 158, and the
    // tests ask for the same pair.
    j += tabella("RecVettore", rec::RecVettore::type, QStringLiteral("SP "), QStringLiteral("201"))
             .t(14, 20, QStringLiteral("Vettore")).t(34, 1, QStringLiteral("2")).json();
    // This record has a different layout: its code is at offset 1 and its description at 4. The
    // kind and code written by tabella() are left empty and then covered by these two writes.
    j += tabella("RecTPagame", rec::RecTPagame::type, QString(), QString()).t(1, 3, QStringLiteral("R30"))
             .t(4, 30, QStringLiteral("Rimessa diretta 30 gg")).json();
    // A language record holds ten texts of ten characters from offset 29, so text n of a record
    // starts at 29+10*(n-1): the first at 29, the tenth at 119. Record I00 has texts 1 to 10.
    j += tabella("RecLingua", rec::RecLingua::type, QStringLiteral("LG "), QStringLiteral("I00"))
             .t(29, 10, QStringLiteral("Quantita'")).t(119, 10, QStringLiteral("Decimo")).json();
    // Record I01 continues the numbering with 11 to 20. Offset 39 is its second place, hence text
    // 12, and 119 is text 20.
    j += tabella("RecLingua", rec::RecLingua::type, QStringLiteral("LGN"), QStringLiteral("I01"))
             .t(39, 10, QStringLiteral("Merce")).t(119, 10, QStringLiteral("Ventesimo")).json();
    // The name is longer than the 40 characters of its field on purpose of the data: a test
    // expects it back ending in "Sotto S.".
    j += anagrafica(QStringLiteral("000123"), QStringLiteral("Enoteca del Borgo di Sopra e di Sotto S.n.c. e Figli"),
                    QStringLiteral("Piazza Grande 1"), QStringLiteral("Montalcino"), QStringLiteral("SI"),
                    QStringLiteral("53024"), QStringLiteral("01234567890")).json();
    j += anagrafica(QStringLiteral("000900"), QStringLiteral("Trasporti Veloci S.p.A."), QStringLiteral("Via Aurelia 99"),
                    QStringLiteral("Grosseto"), QStringLiteral("GR"), QStringLiteral("58100"), QStringLiteral("09876543210"))
             .json();
    j += Immagine("RecClifor", rec::RecClifor::type).t(1, 1, QStringLiteral("C")).t(2, 6, QStringLiteral("000123")).json();
    // The alternate destination is found by customer 000123 and number 000001, the number the note
    // stores at its offset 200. It has no town or postcode of its own.
    j += Immagine("RecSede", rec::RecSede::type).t(1, 6, QStringLiteral("000123")).t(7, 1, QStringLiteral("D"))
             .t(8, 6, QStringLiteral("000001")).t(14, 40, QStringLiteral("Enoteca - Magazzino"))
             .t(54, 35, QStringLiteral("Via dei Cipressi 4")).json();
    j += articolo(QStringLiteral("CAT001"), QStringLiteral("Vino rosso DOC"), QString(), QString())
             .t(92, 2, QStringLiteral("TV")).t(94, 3, QStringLiteral("cat")).json();
    j += articolo(QStringLiteral("VINO01"), QStringLiteral("Rosso di Prova 2024"), QStringLiteral("CAT001"),
                  QStringLiteral("22042138")).json();
    j += articolo(QStringLiteral("VINO02"), QStringLiteral("Rosso di Prova Riserva"), QStringLiteral("CAT001"),
                  QStringLiteral("22042138")).json();
    j += articolo(QStringLiteral("OLIO01"), QStringLiteral("Olio extravergine"), QString(), QStringLiteral("15091020"))
             .t(92, 2, QStringLiteral("OL")).json();
    // Delivery note A 1 of 29/11/2026, stored with a blank deposit in its key, of deposit 002.
    j += Immagine("RecTBolle", rec::RecTBolle::type)
             .t(1, 3, QString()).t(4, 1, QStringLiteral("A")).t(5, 6, QStringLiteral("     1")).t(11, 1, QStringLiteral("B"))
             .t(15, 1, QStringLiteral("C")).t(16, 6, QStringLiteral("000123")).t(32, 3, QStringLiteral("002"))
             .t(41, 3, QStringLiteral("050")).l(44, 20261129).t(48, 1, QStringLiteral("I")).t(60, 3, QStringLiteral("R30"))
             .t(158, 2, QStringLiteral("01")).t(166, 6, QStringLiteral("000900")).l(192, 20261130)
             .t(196, 4, QStringLiteral("0815")).t(200, 6, QStringLiteral("000001")).json();
    // Three blanks, equal to the blank deposit in the note's key. The rows refer to the note
    // through this value, although their own deposit at offset 1 is 002.
    const QString rif = QStringLiteral("   ");
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 0,
                   QStringLiteral("VINO01"), 1234, QStringLiteral("Rosso di Prova 2024 cl 75"),
                   QStringLiteral("      102  12")).json();
    // The row numbers of a note must run on from 0 without a gap, because printing stops at the
    // first missing one; this row therefore takes number 1 like any other, with quantity 0.
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 1,
                   QStringLiteral("-D"), 0, QStringLiteral("Consegna al piano")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 2,
                   QStringLiteral("VINO02"), 120, QStringLiteral("Rosso di Prova Riserva")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 3,
                   QStringLiteral("OLIO01"), 12.05, QStringLiteral("Olio extravergine sfuso")).json();
    // The article of row 0 comes back here with another description and with other rows in
    // between.
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 4,
                   QStringLiteral("VINO01"), 60, QStringLiteral("Rosso di Prova 2024 magnum")).json();
    // Invoice 7 of register 01, without destination or transporter.
    j += Immagine("RecTFattu", rec::RecTFattu::type)
             .t(1, 1, QStringLiteral("1")).t(2, 2, QStringLiteral("01")).t(4, 1, QStringLiteral(" "))
             .t(5, 6, QStringLiteral("     7")).l(12, 20261201).t(18, 3, QStringLiteral("050")).t(21, 3, QStringLiteral("000"))
             .t(30, 6, QStringLiteral("000123")).t(48, 1, QStringLiteral("I")).t(60, 3, QStringLiteral("R30")).json();
    // "101" is the invoice header's "1" followed by register "01". The writes after the helper
    // give the row the invoice's date and a key 1 that differs from that of row 0 of the note,
    // which would otherwise begin with the same nine bytes.
    j += movimento(QStringLiteral("101"), QStringLiteral(" "), QStringLiteral("     7"), QStringLiteral("F"),
                   QStringLiteral("050"), 0, QStringLiteral("VINO02"), 24, QStringLiteral("Rosso di Prova Riserva"))
             .t(54, 8, QStringLiteral("20261201")).t(70, 8, QStringLiteral("20261201")).t(4, 6, QStringLiteral("F00000"))
             .json();
    return j;
}

// Fields stand between the bytes AE and AF, and these are single-byte characters, so the lines
// need a one-byte decoding and not UTF-8. The literals are split before F and C because a hex
// escape swallows the hex digits after it: "\xAEF1" would be read as one oversized escape. The
// body field C4;1 gives fewer lines than the note has rows, and Q cuts the last line after "Fine".
inline const char* const kDdt[] = {
    "\xAES;NO\xAF\xAEV280;40\xAF DDT N.\xAEV103;R6\xAF\xAEV0;/\xAF\xAE""F1\xAF\xAEV104;1\xAF del \xAEV105;10\xAF Pag.\xAEP\xAF",
    "Cliente: \xAEV106;6\xAF \xAEV107,1;20\xAF|\xAEV107,2;20\xAF|\xAEV107,3;10\xAF",
    "\xAEV108;35\xAF \xAEV109;5\xAF \xAEV110;25\xAF\xAE""F2\xAF\xAEV0;(\xAF\xAEV111;2\xAF",
    "Destinazione: \xAEV126;40\xAF \xAEV127;L30\xAF",
    "Pagamento: \xAEV135;3\xAF \xAEV136;30\xAF Lingua: \xAEL1\xAF|\xAEL20;5\xAF|\xAEL12;40\xAF|",
    "Vettore: \xAEV531;30\xAF\xAEV0;\" Prov. \"\xAF\xAE""F7\xAF\xAEV535;2\xAF \xAE""F10\xAF\xAEV526;10\xAF \xAEV527;5\xAF",
    "Deposito: \xAEV501;20\xAF \xAEV504;L25\"*\xAF",
    "\xAE""C4;1\xAF",
    "\xAEV211;8\xAF\xAEV214;26\xAF \xAEV216;2\xAF\xAEV217;10;.,2\xAF \xAEV236;3\xAF \xAEV851;20\xAF",
    "Totale righe \xAE""F98\xAF--- segue ---\xAEV0;x\xAF",
    "Luogo: \xAEV837;25\xAF Data: \xAEV839;10\xAF \xAEV900;3\xAF!",
    "Fine\xAEQ\xAF non stampato",
};

// The second number of C4;2 says that two template lines make up one row here: the one starting
// with V801 and the one starting with V800.
inline const char* const kDaa[] = {
    "DAA \xAEV280;30\xAF Pag.\xAEP5\xAF",
    "7 \xAEV824;40\xAF",
    "3 \xAEV827;30\xAF",
    "8 \xAEV829;30\xAF|\xAEV830;30\xAF",
    "10 \xAEV834;30\xAF",
    "\xAE""C4;2\xAF",
    "\xAEV801;8\xAF \xAEV804;20\xAF\xAEV808;10;,2\xAF \xAEV809;4\xAF \xAEV812;8;,3\xAF \xAEV814;5;,1\xAF",
    "  \xAEV800;10\xAF\xAEV212;25\xAF",
    "\xAE""F98\xAF--- segue ---",
    "16 \xAEV839;10\xAF",
};

// The parentheses show that the two adjacent literals form one element, not two with a forgotten
// comma. The array has no end marker, so its length has to come from its type.
inline const char* const kEti[] = {
    "\xAEV107;30\xAF",
    ("\xAE""C1;1\xAF"),
    "\xAEV800;13\xAF\xAEV808;6\xAF",
};

}  // namespace cellarix::velmpdoc::prova
