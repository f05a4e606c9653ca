// VELMPDOC run offscreen on a small company through the UI script driver: documents printed to a text
// file through print modules and compared with reviewed expected files, the extra transport data, the
// section file, and the refusals.
#include "VELMPDOC/Testi.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "platform/win/Windows.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpdoc {
namespace {

// A record given by offsets, as a line the data tool loads.
class Immagine {
public:
    Immagine(const char*, const rec::RecordType& t)
        : tipo_(t.name.data(), qsizetype(t.name.size())), b_(rec::Record(t).image())
    {
    }
    Immagine& t(int off, int w, const QString& s) { ScriviTesto(b_, off, w, s); return *this; }
    Immagine& d(int off, double v) { ScriviDoppio(b_, off, v); return *this; }
    Immagine& f(int off, float v) { ScriviSingolo(b_, off, v); return *this; }
    Immagine& l(int off, int32_t v) { ScriviLungo(b_, off, v); return *this; }
    Immagine& i(int off, int16_t v) { ScriviIntero(b_, off, v); return *this; }
    QByteArray json() const
    {
        return QByteArray("{\"type\":\"") + tipo_ + "\",\"_image\":\"" + b_.toHex() + "\"}\n";
    }

private:
    QByteArray tipo_;
    QByteArray b_;
};

Immagine tabella(const char* tipo, const rec::RecordType& t, const QString& kind, const QString& codice)
{
    return Immagine(tipo, t).t(1, 3, kind).t(4, 10, codice);
}

Immagine anagrafica(const QString& codice, const QString& nome, const QString& via, const QString& citta,
                    const QString& prov, const QString& cap, const QString& piva)
{
    return Immagine("RecAnagra", rec::RecAnagra::type)
        .t(1, 6, codice).t(7, 40, nome).t(47, 35, via).t(82, 25, citta).t(107, 2, prov).t(109, 5, cap).t(130, 16, piva)
        .t(357, 3, QStringLiteral("IT"));
}

Immagine articolo(const QString& codice, const QString& descr, const QString& categoria, const QString& nomencl)
{
    return Immagine("RecAngart", rec::RecAngart::type)
        .t(1, 13, codice).t(14, 30, descr).t(76, 2, QStringLiteral("LT")).f(80, 0.75f).f(84, 1.3f).f(88, 0.75f)
        .t(92, 2, QStringLiteral("VI")).t(94, 3, QStringLiteral("ROS")).t(119, 13, categoria)
        .t(407, 15, QStringLiteral("13.5  Rosso")).t(464, 8, nomencl);
}

// A row of a document: key 1 of its own, key 2 the document's reference.
Immagine movimento(const QString& rif51, const QString& alfa, const QString& numero, const QString& serie,
                   const QString& causale, int riga, const QString& codArt, double qta, const QString& descr,
                   const QString& descr2 = QString())
{
    const QString r = QStringLiteral("%1").arg(riga, 3, 10, QLatin1Char('0'));
    return Immagine("RecMovmag", rec::RecMovmag::type)
        .t(1, 3, QStringLiteral("002")).t(4, 6, QStringLiteral("000") + r).t(10, 13, codArt)
        .t(23, 8, QStringLiteral("20261129")).t(31, 8, QStringLiteral("20261129")).t(39, 1, QStringLiteral("B"))
        .t(40, 6, numero).t(46, 5, QStringLiteral("00") + r)
        .t(51, 3, rif51).t(54, 8, QStringLiteral("20261129")).t(62, 1, alfa).t(63, 6, numero).t(69, 1, serie)
        .t(70, 8, QStringLiteral("20261129")).t(78, 1, QStringLiteral("0")).t(79, 3, causale).t(82, 3, r)
        .l(132, 123).t(147, 30, descr).t(177, 30, descr2).t(207, 2, QStringLiteral("BT")).d(216, qta)
        .d(224, 4.5).d(240, qta * 4.5).t(252, 3, QStringLiteral("020")).i(256, 10);
}

QByteArray azienda()
{
    QByteArray j;
    j += tabella("RecAzienda_AZ1", rec::RecAzienda_AZ1::type, QStringLiteral("AZ1"), QString())
             .t(15, 40, QStringLiteral("Cantina di Prova S.r.l.")).json();
    j += tabella("RecAzienda_AZ2", rec::RecAzienda_AZ2::type, QStringLiteral("AZ2"), QString())
             .t(83, 25, QStringLiteral("Via delle Vigne 7")).t(108, 5, QStringLiteral("53100"))
             .t(113, 25, QStringLiteral("Castelprova")).t(138, 2, QStringLiteral("SI")).json();
    j += tabella("RecAzienda_AZ3", rec::RecAzienda_AZ3::type, QStringLiteral("AZ3"), QString()).json();
    j += tabella("RecAzienda_AZ4", rec::RecAzienda_AZ4::type, QStringLiteral("AZ4"), QString()).json();
    j += tabella("RecDeposito", rec::RecDeposito::type, QStringLiteral("DP "), QStringLiteral("000"))
             .t(15, 20, QStringLiteral("Cantina")).json();
    j += tabella("RecDeposito", rec::RecDeposito::type, QStringLiteral("DP "), QStringLiteral("002"))
             .t(15, 20, QStringLiteral("Magazzino Porto")).t(35, 35, QStringLiteral("Via del Porto 3"))
             .t(70, 25, QStringLiteral("Livorno")).t(95, 2, QStringLiteral("LI")).t(97, 5, QStringLiteral("57100")).json();
    j += tabella("RecGruppoMerc", rec::RecGruppoMerc::type, QStringLiteral("GM "), QStringLiteral("VI"))
             .t(14, 20, QStringLiteral("Vini")).json();
    j += tabella("RecCaum", rec::RecCaum::type, QStringLiteral("CM "), QStringLiteral("050"))
             .t(14, 20, QStringLiteral("Vendita")).t(93, 1, QStringLiteral("1")).json();
    j += tabella("RecVettore", rec::RecVettore::type, QStringLiteral("SP "), QStringLiteral("201"))
             .t(14, 20, QStringLiteral("Vettore")).t(34, 1, QStringLiteral("2")).json();
    j += tabella("RecTPagame", rec::RecTPagame::type, QString(), QString()).t(1, 3, QStringLiteral("R30"))
             .t(4, 30, QStringLiteral("Rimessa diretta 30 gg")).json();
    j += tabella("RecLingua", rec::RecLingua::type, QStringLiteral("LG "), QStringLiteral("I00"))
             .t(29, 10, QStringLiteral("Quantita'")).t(119, 10, QStringLiteral("Decimo")).json();
    j += tabella("RecLingua", rec::RecLingua::type, QStringLiteral("LGN"), QStringLiteral("I01"))
             .t(39, 10, QStringLiteral("Merce")).t(119, 10, QStringLiteral("Ventesimo")).json();
    j += anagrafica(QStringLiteral("000123"), QStringLiteral("Enoteca del Borgo di Sopra e di Sotto S.n.c. e Figli"),
                    QStringLiteral("Piazza Grande 1"), QStringLiteral("Montalcino"), QStringLiteral("SI"),
                    QStringLiteral("53024"), QStringLiteral("01234567890")).json();
    j += anagrafica(QStringLiteral("000900"), QStringLiteral("Trasporti Veloci S.p.A."), QStringLiteral("Via Aurelia 99"),
                    QStringLiteral("Grosseto"), QStringLiteral("GR"), QStringLiteral("58100"), QStringLiteral("09876543210"))
             .json();
    j += Immagine("RecClifor", rec::RecClifor::type).t(1, 1, QStringLiteral("C")).t(2, 6, QStringLiteral("000123")).json();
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
    const QString rif = QStringLiteral("   ");
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 0,
                   QStringLiteral("VINO01"), 1234, QStringLiteral("Rosso di Prova 2024 cl 75"),
                   QStringLiteral("      102  12")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 1,
                   QStringLiteral("-D"), 0, QStringLiteral("Consegna al piano")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 2,
                   QStringLiteral("VINO02"), 120, QStringLiteral("Rosso di Prova Riserva")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 3,
                   QStringLiteral("OLIO01"), 12.05, QStringLiteral("Olio extravergine sfuso")).json();
    j += movimento(rif, QStringLiteral("A"), QStringLiteral("     1"), QStringLiteral("B"), QStringLiteral("050"), 4,
                   QStringLiteral("VINO01"), 60, QStringLiteral("Rosso di Prova 2024 magnum")).json();
    // Invoice 7 of register 01, without destination or transporter.
    j += Immagine("RecTFattu", rec::RecTFattu::type)
             .t(1, 1, QStringLiteral("1")).t(2, 2, QStringLiteral("01")).t(4, 1, QStringLiteral(" "))
             .t(5, 6, QStringLiteral("     7")).l(12, 20261201).t(18, 3, QStringLiteral("050")).t(21, 3, QStringLiteral("000"))
             .t(30, 6, QStringLiteral("000123")).t(48, 1, QStringLiteral("I")).t(60, 3, QStringLiteral("R30")).json();
    j += movimento(QStringLiteral("101"), QStringLiteral(" "), QStringLiteral("     7"), QStringLiteral("F"),
                   QStringLiteral("050"), 0, QStringLiteral("VINO02"), 24, QStringLiteral("Rosso di Prova Riserva"))
             .t(54, 8, QStringLiteral("20261201")).t(70, 8, QStringLiteral("20261201")).t(4, 6, QStringLiteral("F00000"))
             .json();
    return j;
}

const char* const kDdt[] = {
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

const char* const kDaa[] = {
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

const char* const kEti[] = {
    "\xAEV107;30\xAF",
    "\xAE""C1;1\xAF",
    "\xAEV800;13\xAF\xAEV808;6\xAF",
};

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda_.isValid()) << azienda_.errore().toStdString();
        QString errore;
        ASSERT_TRUE(azienda_.carica(azienda(), &errore)) << errore.toStdString();
        const QString ini = azienda_.cartellaWindows() + QStringLiteral("/VASTRO.INI");
        ScriviStringaIni(QStringLiteral("Stampa Bolle Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), ini);
        ScriviStringaIni(QStringLiteral("PDF,FILE:"), QStringLiteral("Lunghezza"), QStringLiteral("66"), ini);
        cartellaModuli = win::resolvePath(CartellaModuli(PercorsoDbVuoti()));
        QDir().mkpath(cartellaModuli);
        modulo(QStringLiteral("BO___000.IMG"), kDdt, std::size(kDdt));
        modulo(QStringLiteral("BODAA000.IMG"), kDaa, std::size(kDaa));
        modulo(QStringLiteral("BOETI000.IMG"), kEti, std::size(kEti));
        sezioni({"[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]", "Ufficio delle Dogane di Siena", "Via Roma 1",
                 "[GARANZIA]", "Esonero art. 3", "[ALTRI DATI RELATIVI AL TRASPORTO]", "", "[RAPPRESENTANTE]", "",
                 "[DURATA DEL VIAGGIO]", "2 giorni", "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]", "Autocarro",
                 "[INDICAZIONI COMPLEMENTARI(DOCO)]", "[NOME DEL FIRMATARIO(DOCO)]", "[TABELLA ZONE VITICOLE(DOCO)]",
                 "C II", "C III", "[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]",
                 "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|",
                 "|22042138|Vini rossi DOP in recipienti   |di capacita' non sup. a 2 l    |"});
    }

    void modulo(const QString& nome, const char* const* righe, size_t n)
    {
        QFile f(QDir(cartellaModuli).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (size_t i = 0; i < n; ++i)
            f.write(QByteArray(righe[i]) + "\r\n");
    }

    QString fileSezioni() const { return win::resolvePath(FileSezioni(PercorsoDbVuoti())); }

    void sezioni(std::initializer_list<const char*> righe)
    {
        QFile f(fileSezioni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const char* r : righe)
            f.write(QByteArray(r) + "\r\n");
    }

    QString percorso(const QString& nome) const { return QDir(azienda_.root()).filePath(nome); }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMPDOC"), azienda_, script);
    }

    // The document of the script printed to a text file: its lines.
    QStringList stampa(const QStringList& script, testing::EsitoProgramma* esito = nullptr)
    {
        const QString file = percorso(QStringLiteral("stampa.txt"));
        QFile::remove(file);
        const auto e = esegui(QStringList(script) << QStringLiteral("option dstampa 2")
                                                  << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
                                                  << QStringLiteral("close"));
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        if (esito)
            *esito = e;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString testo = cp1252::decode(f.readAll());
        EXPECT_TRUE(testo.endsWith(QLatin1String("\r\n")));
        testo.chop(2);
        return testo.split(QStringLiteral("\r\n"));
    }

    testing::TempCompany azienda_;
    QString cartellaModuli;
};

QStringList atteso(const char* nome)
{
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMPDOC/tests/data/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.endsWith(u'\n'))
        testo.chop(1);
    return testo.split(u'\n');
}

const QStringList kBolla{QStringLiteral("set AlfaBolla a"), QStringLiteral("set NumeroBolla 1"),
                         QStringLiteral("key NumeroBolla Tab")};

TEST_F(Programma, ADeliveryNoteThroughAModuleOfEveryFieldKindContinuedOnASecondPage)
{
    testing::EsitoProgramma e;
    const QStringList righe = stampa(QStringList{QStringLiteral("option tstampa 2")} + kBolla, &e);
    EXPECT_EQ(righe, atteso("ddt.txt"));
    ASSERT_EQ(e.log.size(), 3) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log[0].startsWith(QStringLiteral("SAVE\t")));
    EXPECT_TRUE(e.log[0].contains(QStringLiteral("\tStBol.txt\t")));
}

TEST_F(Programma, AnAccompanyingDocumentGroupsItsWineRowsByNomenclature)
{
    EXPECT_EQ(stampa(QStringList{QStringLiteral("check XNomenclatura 1")} + kBolla), atteso("daa-nomenclatura.txt"));
    // Without grouping each wine row is a body row of its own: two pages of two rows.
    EXPECT_EQ(stampa(kBolla), atteso("daa.txt"));
}

TEST_F(Programma, LabelsAndAnInvoice)
{
    EXPECT_EQ(stampa(QStringList{QStringLiteral("option tstampa 2"), QStringLiteral("check Etichette 1"),
                                 QStringLiteral("key Etichette Tab")} +
                     kBolla),
              atteso("etichette.txt"));
    EXPECT_EQ(stampa({QStringLiteral("option tstampa 2"), QStringLiteral("option TipoDoc 1"),
                      QStringLiteral("set NumeroBolla 7"), QStringLiteral("key NumeroBolla Tab")}),
              atteso("fattura.txt"));
}

TEST_F(Programma, TheExtraTransportDataPrintOnTheDocument)
{
    const QStringList righe = stampa(kBolla + QStringList{QStringLiteral("click AltriDati"),
                                                          QStringLiteral("set Destinatario_10 Cauzione n. 55"),
                                                          QStringLiteral("set DataSpedizione 30112026"),
                                                          QStringLiteral("click CmdOK")});
    EXPECT_TRUE(righe.contains(QStringLiteral("10 Cauzione n. 55"))) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe.contains(QStringLiteral("16 30/11/2026"))) << righe.join(u'\n').toStdString();
}

TEST_F(Programma, AMissingSectionFileIsWrittenAsItsSkeleton)
{
    QFile::remove(fileSezioni());
    const auto e = esegui({QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    QFile f(fileSezioni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = cp1252::decode(f.readAll());
    EXPECT_TRUE(testo.startsWith(QStringLiteral("[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]\r\n\r\n\r\n")));
    EXPECT_EQ(testo.count(QLatin1Char('[')), 10);
}

TEST_F(Programma, RefusalsOfTheDocumentAndOfTheModule)
{
    const QString box = QStringLiteral("BOX\tStampa  Documenti di Trasporto di Vastro\tinformation\tOK\t");
    const QString modulo = CartellaModuli(PercorsoDbVuoti());
    {
        // No document searched, then one that is not there: OK prints nothing.
        const auto e = esegui({QStringLiteral("click CmdOK"), QStringLiteral("set NumeroBolla 99"),
                               QStringLiteral("key NumeroBolla Tab"), QStringLiteral("click CmdOK")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QString nessuno = box + QStringLiteral("Inserire il numero bolla da stampare prima di proseguire con la stampa");
        // Leaving the number for the OK button searches again, as every leaving does.
        const QString manca = box + QStringLiteral("il documento indicato non è presente in archivio");
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), nessuno, manca, manca, QStringLiteral("BEEP"), nessuno}));
    }
    {
        // The module of the print is missing: the module field says so, and OK prints nothing.
        const auto e = esegui(kBolla + QStringList{QStringLiteral("option tstampa 3"), QStringLiteral("set Modulo 5"),
                                                   QStringLiteral("key Modulo Tab"), QStringLiteral("option dstampa 1"),
                                                   QStringLiteral("click CmdOK")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QString manca = box + QStringLiteral("Il modulo di Stampa ") + modulo +
                              QStringLiteral("BODOC500.IMG non Esiste. Impossibile proseguire.");
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), manca, QStringLiteral("BEEP"), manca}));
    }
    {
        // A module the print pass cannot lay out is refused with its line.
        QFile f(QDir(cartellaModuli).filePath(QStringLiteral("BO___001.IMG")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("testa\r\n\xAE""C1;2\xAF\r\nriga\r\n");
        f.close();
        QFile g(QDir(cartellaModuli).filePath(QStringLiteral("BO___002.IMG")));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        for (int i = 0; i < 101; ++i)
            g.write("riga\r\n");
        g.close();
        const auto e = esegui(kBolla + QStringList{QStringLiteral("option tstampa 2"), QStringLiteral("set Modulo 001"),
                                                   QStringLiteral("option dstampa 1"), QStringLiteral("click CmdOK"),
                                                   QStringLiteral("set Modulo 002"), QStringLiteral("click CmdOK")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        // Each is told when the module field is left and again by OK, which prints nothing.
        const QString corpo = box + QStringLiteral("Il modulo di Stampa ") + modulo +
                              QStringLiteral("BO___001.IMG alla riga 2 indica un corpo di 1 righe con 2 righe "
                                             "per movimento. Impossibile proseguire.");
        const QString lungo = box + QStringLiteral("Il modulo di Stampa ") + modulo +
                              QStringLiteral("BO___002.IMG ha più di 100 righe (riga 101). Impossibile proseguire.");
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), corpo, QStringLiteral("BEEP"), corpo, QStringLiteral("BEEP"),
                                      lungo, QStringLiteral("BEEP"), lungo}));
    }
}

}  // namespace
}  // namespace cellarix::velmpdoc
