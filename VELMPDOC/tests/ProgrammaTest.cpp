// VELMPDOC run offscreen on a small company through the UI script driver: documents printed to a text
// file through print modules and compared with reviewed expected files, the extra transport data, the
// section file, and the refusals.
#include "VELMPDOC/Testi.h"
#include "VELMPDOC/tests/Azienda.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/ArticleRecords.h"
#include "shared/records/DocumentRecords.h"
#include "shared/records/PartyRecords.h"
#include "shared/records/Record.h"
#include "shared/records/TableRecords.h"
#include "platform/win/Windows.h"
#include "testing/Programma.h"
#include "testing/StampaFallita.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>
#include <sys/stat.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmpdoc {
namespace {

using namespace prova;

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

    // Delivery note A numero of customer 123, one row of VINO02 for each quantity.
    void nota(int numero, std::initializer_list<double> quantita)
    {
        const QString n = QStringLiteral("%1").arg(numero, 6);
        QByteArray j = Immagine("RecTBolle", rec::RecTBolle::type)
                           .t(1, 3, QString()).t(4, 1, QStringLiteral("A")).t(5, 6, n)
                           .t(11, 1, QStringLiteral("B")).t(15, 1, QStringLiteral("C")).t(16, 6, QStringLiteral("000123"))
                           .t(32, 3, QStringLiteral("002")).t(41, 3, QStringLiteral("050")).l(44, 20261129)
                           .t(48, 1, QStringLiteral("I")).t(60, 3, QStringLiteral("R30")).json();
        int r = 0;
        for (double q : quantita) {
            j += movimento(QStringLiteral("   "), QStringLiteral("A"), n, QStringLiteral("B"), QStringLiteral("050"), r,
                           QStringLiteral("VINO02"), q, QStringLiteral("Rosso di Prova Riserva"))
                     .t(4, 6, QStringLiteral("A%1%2").arg(numero, 2, 10, QLatin1Char('0')).arg(r, 3, 10, QLatin1Char('0')))
                     .json();
            ++r;
        }
        QString errore;
        ASSERT_TRUE(azienda_.carica(j, &errore)) << errore.toStdString();
    }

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

TEST_F(Programma, AQuantityTooSmallToShowPrintsAsTheColumnsZero)
{
    // Delivery note A 2: quantities left by rounding or damage, each shown with two decimals.
    ASSERT_NO_FATAL_FAILURE(nota(2, {-0.001, -1e-300, -2.9e-306, -0.005, 5}));
    // The quantity as it is, with its zero left blank, and in words.
    std::vector<const char*> righe(std::begin(kDdt), std::end(kDdt));
    righe[8] = "\xAEV211;8\xAF\xAEV214;26\xAF \xAEV216;2\xAF\xAEV217;10;.,2\xAF|\xAEV217;10;#,2\xAF|\xAEV851;20\xAF";
    modulo(QStringLiteral("BO___000.IMG"), righe.data(), righe.size());
    EXPECT_EQ(stampa({QStringLiteral("option tstampa 2"), QStringLiteral("set AlfaBolla a"),
                      QStringLiteral("set NumeroBolla 2"), QStringLiteral("key NumeroBolla Tab")}),
              atteso("ddt-quantita-minime.txt"));
}

TEST_F(Programma, AnAccompanyingDocumentShowsEveryQuantityThatFitsItsColumn)
{
    // Delivery note A 3: rows left by rounding or damage, a small positive one and a plain one.
    ASSERT_NO_FATAL_FAILURE(nota(3, {-0.001, -1e-300, 0.001, 5}));
    // Quantity with decimals and as a whole number, zero left blank; litres, net and gross weight.
    const char* const righe[] = {
        "DAA \xAEV280;30\xAF",
        "\xAE""C4;1\xAF",
        "\xAEV808;10;,2\xAF|\xAEV808;6\xAF|\xAEV808;6;#\xAF|\xAEV811;12;,3\xAF|\xAEV811;12;#,2\xAF|"
        "\xAEV812;8;,3\xAF|\xAEV813;8;.,4\xAF|",
    };
    modulo(QStringLiteral("BODAA000.IMG"), righe, std::size(righe));
    EXPECT_EQ(stampa({QStringLiteral("set AlfaBolla a"), QStringLiteral("set NumeroBolla 3"),
                      QStringLiteral("key NumeroBolla Tab")}),
              atteso("daa-quantita-minime.txt"));
}

TEST_F(Programma, OnThePrinterAContinuedDocumentTurnsThePageAndLabelsNever)
{
    const QStringList script = QStringList{QStringLiteral("option tstampa 2")} + kBolla +
                               QStringList{QStringLiteral("option dstampa 0"), QStringLiteral("click CmdOK")};
    const auto e = esegui(script);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.stampa.filter(QStringLiteral("NEWPAGE")), QStringList{QStringLiteral("NEWPAGE 1/2")});
    const qsizetype pagina = e.stampa.indexOf(QStringLiteral("NEWPAGE 1/2"));
    ASSERT_GT(pagina, 0);
    EXPECT_TRUE(e.stampa[pagina + 1].endsWith(QStringLiteral("Pag. 2"))) << e.stampa[pagina + 1].toStdString();
    EXPECT_EQ(e.stampa.last(), QStringLiteral("END 1"));

    const auto etichette = esegui(QStringList{QStringLiteral("check Etichette 1"), QStringLiteral("key Etichette Tab")} +
                                  kBolla + QStringList{QStringLiteral("option dstampa 0"), QStringLiteral("click CmdOK")});
    ASSERT_EQ(etichette.stato, 0) << etichette.log.join(u'\n').toStdString();
    EXPECT_TRUE(etichette.stampa.filter(QStringLiteral("NEWPAGE")).isEmpty());
    EXPECT_EQ(etichette.stampa.filter(QStringLiteral("|VINO0")).size(), 3);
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

// What stands under the section file's name and cannot be read or written is told by its name and
// cause: a pipe would hold the start for ever, a link is not written through.
TEST_F(Programma, ASectionFileThatIsAPipeOrALinkIsToldByNameAndCause)
{
    const struct {
        const char* caso;
        std::function<bool(const QString&)> pianta;
        const char* perche;
    } casi[] = {
        {"pipe", [](const QString& f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; },
         "non è un file ordinario: è una pipe"},
        {"link to nothing", [this](const QString& f) { return QFile::link(percorso(QStringLiteral("altrove")), f); },
         "è un collegamento simbolico: non vi si scrive attraverso"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(fileSezioni());
        ASSERT_TRUE(c.pianta(fileSezioni()));
        // The runner kills a program that hangs after its bound: a guard, not a measure of time.
        const auto e = esegui({QStringLiteral("close")});
        ASSERT_FALSE(testing::CorsaMancata(e)) << "the program did not end: " << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(e.log, QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tSi è verificato l'errore  75 in "
                                                    "LeggiDescNomCom\\n") +
                                     QDir::cleanPath(fileSezioni()) + QStringLiteral(": ") + QString::fromUtf8(c.perche)})
            << e.log.join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(percorso(QStringLiteral("altrove"))));
    }
}

// An options file that is there and is no plain file is named, and the program stops before any
// document is laid out on the default row options (the section file is not even written).
TEST_F(Programma, AnOptionsFileThatIsNoPlainFileStopsTheStart)
{
    const QString opzioni = azienda_.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(opzioni).constData(), 0600), 0);
    QFile::remove(fileSezioni());
    const auto e = esegui({QStringLiteral("close")});
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
    EXPECT_EQ(e.stato, 1) << e.errori.toStdString();
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BOX\tStampa  Documenti di Trasporto di Vastro\tinformation\tOK\tIl file ") +
                                  opzioni +
                                  QStringLiteral(" non può essere letto: non è un file ordinario: è una pipe. "
                                                 "Impossibile proseguire.")}));
    EXPECT_FALSE(QFileInfo::exists(fileSezioni()));
}

TEST_F(Programma, RefusalsOfTheDocumentAndOfTheModule)
{
    const QString box = QStringLiteral("BOX\tStampa  Documenti di Trasporto di Vastro\tinformation\tOK\t");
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
                                                   QStringLiteral("click CmdOK"), QStringLiteral("click CmdOK")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        // The path as the system has it; OK right after the field's box only beeps, a second OK tells again.
        const QString manca = box + QStringLiteral("Il modulo di Stampa ") +
                              QDir(cartellaModuli).filePath(QStringLiteral("BODOC500.IMG")) +
                              QStringLiteral(" non Esiste. Impossibile proseguire.");
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), manca, QStringLiteral("BEEP"), QStringLiteral("BEEP"), manca}));
    }
    // A module the print pass cannot lay out is refused once, and on the printer nothing is printed
    // nor said to be done.
    const struct {
        const char* numero;
        QByteArray contenuto;
        QString motivo;
    } casi[] = {
        {"001", "testa\r\n\xAE""C1;2\xAF\r\nriga\r\n",
         QStringLiteral(" alla riga 2 indica un corpo di 1 righe con 2 righe per movimento. Impossibile proseguire.")},
        {"002", QByteArray("riga\r\n").repeated(101), QStringLiteral(" ha più di 100 righe (riga 101). Impossibile proseguire.")},
        {"003", QByteArray(), QStringLiteral(" è vuoto. Impossibile proseguire.")},
        // A field's number no Integer holds (a damaged module) would stop the print halfway.
        {"004", "testa\r\n\xAE""V80103;10\xAF\r\n",
         QStringLiteral(" alla riga 2 indica un numero troppo grande. Impossibile proseguire.")},
    };
    for (const auto& c : casi) {
        const QString nome = QStringLiteral("BO___") + QLatin1String(c.numero) + QStringLiteral(".IMG");
        QFile f(QDir(cartellaModuli).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contenuto);
        f.close();
        const QString pdf = percorso(QStringLiteral("stampe"));
        QDir(pdf).removeRecursively();
        const auto e = esegui(kBolla + QStringList{QStringLiteral("option tstampa 2"), QStringLiteral("set Modulo ") +
                                                   QLatin1String(c.numero), QStringLiteral("option dstampa 0"),
                                                   QStringLiteral("click CmdOK")});
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QString rifiuto = box + QStringLiteral("Il modulo di Stampa ") + QDir(cartellaModuli).filePath(nome) + c.motivo;
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), rifiuto, QStringLiteral("BEEP")})) << c.numero;
        EXPECT_TRUE(QDir(pdf).entryList(QDir::Files).isEmpty()) << c.numero;
    }
}

// A module swapped for a pipe after the program has found it there is opened without waiting: the
// program tells what stands under the name and prints nothing.
TEST_F(Programma, AModuleSwappedForAPipeIsToldNotWaitedOn)
{
    const QString modulo = QDir(cartellaModuli).filePath(QStringLiteral("BO___000.IMG"));
    bool tenuto = false;
    const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMPDOC"), azienda_,
        QStringList{QStringLiteral("option tstampa 2")} << kBolla << QStringLiteral("option dstampa 2")
                                                        << QStringLiteral("click CmdOK") << QStringLiteral("close"),
        QStringLiteral("modulo:1"),
        [&] {
            QFile::remove(modulo);
            ::mkfifo(QFile::encodeName(modulo).constData(), 0600);
        },
        &tenuto);
    ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
    ASSERT_FALSE(testing::CorsaMancata(e)) << "the program did not end: " << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QString rifiuto = QStringLiteral("BOX\tStampa  Documenti di Trasporto di Vastro\tinformation\tOK\tIl modulo di Stampa ") +
                            modulo + QStringLiteral(" non è un file ordinario: è una pipe. Impossibile proseguire.");
    // Refused before the save dialog: nothing is printed.
    EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), rifiuto})) << e.log.join(u'\n').toStdString();
}

// A document print whose output cannot be completed (a full disk; a file that cannot be replaced) ends in
// one box naming the file: the program goes on, the file is as it was, nothing is left beside it.
TEST_F(Programma, APrintThatCannotBeCompletedIsToldAndLeavesTheFile)
{
    testing::ProvaStampaFallita p;
    p.eseguibile = QStringLiteral(CELLARIX_BIN_DIR "/VELMPDOC");
    p.azienda = &azienda_;
    p.script = [](const QString& file) {
        return QStringList{QStringLiteral("option tstampa 2")}
               << kBolla << QStringLiteral("option dstampa 2") << QStringLiteral("savefile ") + file
               << QStringLiteral("click CmdOK");
    };
    const QStringList errori = testing::VerificaStampeFallite(p);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(u'\n').toStdString();
}

}  // namespace
}  // namespace cellarix::velmpdoc
