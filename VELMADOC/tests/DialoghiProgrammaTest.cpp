// VELMADOC's row dialogs worked through the UI script driver, the host's document entry simulated by
// the control's script lines on a small company: packages and litres on line 2 for every kind of
// document, the quantity dialog, the measures dialog with its rows, the cellar dialog with a must of
// the company's table and its rows.
#include "VELMADOC/tests/Documento.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>


namespace cellarix::velmadoc {
namespace {

using prova::causale;
using prova::rigaScritta;
using prova::testo;

class Dialoghi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QByteArray righe = causale(QStringLiteral("T09"), '1', '9') + causale(QStringLiteral("Q00"), '1', '0') +
                           causale(QStringLiteral("CAN"), '1', '2') + causale(QStringLiteral("MIS"), '1', '3') +
                           causale(QStringLiteral("P05"), '1', '5') + causale(QStringLiteral("P5F"), '0', '5');
        // A wine of 12 bottles a case, 0,75 l a bottle, linked to a winemaking pseudo-article.
        righe += R"({"type": "RecAngart", "CodArt": "ART1", "DescrArt": "Rosso Riserva", "PezziConfezione": 12,
                     "PesoNetto": 0.75, "CodCategoria": "LNKVIN"})"
                 "\n";
        righe += R"({"type": "RecAngart", "CodArt": "LNKVIN", "GruppoMerc": "TV", "SottogruppoMerc": "R01"})"
                 "\n";
        righe += R"({"type": "RecAngart", "CodArt": "ART2", "DescrArt": "Bicchieri"})"
                 "\n";
        righe += R"({"type": "RecAnagra", "CodClienteAna": "000101", "RagioneSociale": "Enoteca Rossi",
                     "CampoLiberoAna2": "REA 4567  01/02/2020"})"
                 "\n";
        QString errore;
        ASSERT_TRUE(azienda.carica(righe.replace("\n                     ", " "), &errore)) << errore.toStdString();
        ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                                       {QStringLiteral("[GESTIONE VUOTI]"), QStringLiteral("StampaTotLitriSuRiga2=SI")}));
    }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        return testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda, script);
    }

    // The first document after the add-on starts is taken for one being changed, which gets no
    // rows of its own: a row of it under a causal that opens nothing, and the next document is new.
    static QStringList primoDocumento(const QString& causaleRighe)
    {
        return {QStringLiteral("field 192 T09"),
                QStringLiteral("event 9"),
                QStringLiteral("event 12 0 B000012"),
                QStringLiteral("event 22 0 ") + testo({{16, QStringLiteral("ART2")}}),
                QStringLiteral("event 14 0 B000012"),
                QStringLiteral("field 192 ") + causaleRighe,
                // The next document's body starts empty; its first row is the one the host confirms.
                QStringLiteral("event 12 0 B000013"),
                QStringLiteral("row 0 ")};
    }

    testing::TempCompany azienda;
};

// The index of the first log line that begins with inizio; the size of the log when none does.
qsizetype primaRiga(const QStringList& log, const QString& inizio)
{
    const auto i = std::find_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(inizio); });
    return i - log.begin();
}

QString log(const testing::EsitoProgramma& e)
{
    return e.errori + u'\n' + e.log.join(u'\n');
}

TEST_F(Dialoghi, PackagesPiecesAndLitresOnLineTwoOfEveryKindOfDocument)
{
    struct Caso {
        int id;
        QString causale;
        int articolo, quantita, colli, riga2;
    };
    const QList<Caso> casi = {
        {192, QStringLiteral("P05"), 16, 109, 194, 61},   // delivery note
        {202, QStringLiteral("P05"), 37, 146, 226, 87},   // commitment
        {214, QStringLiteral("P05"), 52, 161, 241, 102},  // delivery note from commitments
        {214, QStringLiteral("P5F"), 53, 162, 242, 103},  // invoice from commitments
    };
    for (const Caso& c : casi) {
        const QString evento = testo({{c.articolo, QStringLiteral("ART1")},
                                      {c.quantita, QStringLiteral("60")},
                                      {c.colli, QStringLiteral("  5")}});
        const auto e = esegui({
            QStringLiteral("field 192 %1").arg(c.id == 192 ? c.causale : QString()),
            QStringLiteral("field %1 %2").arg(c.id).arg(c.causale),
            QStringLiteral("event 9"),
            QStringLiteral("event 12 0 B000012"),
            QStringLiteral("event 16 0 ") + evento,
            QStringLiteral("event 10"),
        });
        ASSERT_EQ(e.stato, 0) << log(e).toStdString();
        const QString prefisso = QStringLiteral("RETURN\t16\t0\t");
        const auto reso = std::find_if(e.log.begin(), e.log.end(), [&](const QString& l) { return l.startsWith(prefisso); });
        ASSERT_NE(reso, e.log.end()) << log(e).toStdString();
        const QString riga = reso->mid(prefisso.size());
        EXPECT_EQ(riga.mid(c.riga2 - 1, 30), QStringLiteral("        5 x 12    45,00").leftJustified(30))
            << c.id << " " << c.causale.toStdString();
        // Nothing else of the row moved.
        EXPECT_EQ(riga.mid(c.articolo - 1, 4), QStringLiteral("ART1")) << c.id;
        EXPECT_EQ(riga.mid(c.colli - 1, 3), QStringLiteral("  5")) << c.id;
    }
}

TEST_F(Dialoghi, TheHostWindowsRowFieldsMakeTheRowAndItsConfirmationIsOneEvent)
{
    const auto e = esegui({
        QStringLiteral("event 9"),
        QStringLiteral("set Causale P05"),
        QStringLiteral("set Documento B000007"),
        QStringLiteral("click CmdNuovo"),
        QStringLiteral("set RigaArticolo ART1"),
        QStringLiteral("set RigaQuantita 60"),
        QStringLiteral("set RigaColli 5"),
        QStringLiteral("click CmdConferma"),
        // The document is not saved: closing asks.
        QStringLiteral("answer Yes"),
        QStringLiteral("click CmdChiudi"),
    });
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    const QString prefisso = QStringLiteral("RETURN\t16\t0\t");
    const QStringList resi = e.log.filter(prefisso);
    ASSERT_EQ(resi.size(), 1) << log(e).toStdString();
    const QString riga = resi[0].mid(prefisso.size());
    EXPECT_EQ(riga.mid(6, 8), QStringLiteral("B 000007"));
    EXPECT_EQ(riga.mid(15, 13), QStringLiteral("ART1").leftJustified(13));
    EXPECT_EQ(riga.mid(108, 17), QStringLiteral("60").rightJustified(17));
    EXPECT_EQ(riga.mid(60, 30), QStringLiteral("        5 x 12    45,00").leftJustified(30));
    // The row's own event would open the row's dialog a second time: the add-on reads nothing back.
    EXPECT_TRUE(e.log.filter(QStringLiteral("READ\t")).isEmpty()) << log(e).toStdString();
}

TEST_F(Dialoghi, QuantityDialogMultipliesContainersByPieces)
{
    const QString evento = testo({{16, QStringLiteral("ART1")}, {30, QStringLiteral("Rosso Riserva")},
                                  {128, QStringLiteral("           2,00")}});
    const auto e = esegui({
        QStringLiteral("field 192 Q00"),
        QStringLiteral("event 9"),
        QStringLiteral("event 12 0 B000012"),
        QStringLiteral("event 22 0 ") + evento,
        QStringLiteral("set cart 5"),
        QStringLiteral("set pz 12"),
        QStringLiteral("click ok"),
        QStringLiteral("event 10"),
    });
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    const QString riga = rigaScritta(e.log, 0);
    EXPECT_EQ(riga.mid(108, 17), QStringLiteral("60,00000").rightJustified(17)) << log(e).toStdString();
    EXPECT_EQ(riga.mid(158, 18), QStringLiteral("120,00").rightJustified(18));
    EXPECT_EQ(riga.mid(193, 3), QStringLiteral("005"));
    EXPECT_EQ(riga.mid(60, 30), QStringLiteral("        5 x 12    45,00").leftJustified(30));
    EXPECT_EQ(riga.mid(29, 13), QStringLiteral("Rosso Riserva"));
}

TEST_F(Dialoghi, MeasuresGiveTheQuantityAndTheirRowsOnlyWhenConfirmed)
{
    const auto evento = [](const QString& documento) {
        return testo({{16, QStringLiteral("ART1")}, {30, QStringLiteral("Pannello")}, {61, QStringLiteral("Noce")},
                      {92, QStringLiteral("MQ")}, {128, QStringLiteral("10")}},
                     documento);
    };
    QStringList script = primoDocumento(QStringLiteral("MIS"));
    script << QStringLiteral("event 22 0 ") + evento(QStringLiteral("000013")) << QStringLiteral("set Pezzi_0 2")
           << QStringLiteral("set Base_0 120") << QStringLiteral("set Altezza_0 80")
           // A measure below one with a decimal comma counts.
           << QStringLiteral("set Pezzi_2 1") << QStringLiteral("set Base_2 0,80") << QStringLiteral("set Altezza_2 100")
           << QStringLiteral("set RigaDueArt Noce nazionale") << QStringLiteral("check StampaSuFattura 1")
           << QStringLiteral("click Misure_ok") << QStringLiteral("event 14 0 B000013")
           // A dialog closed without its confirmation writes no measure rows.
           << QStringLiteral("event 12 0 B000014") << QStringLiteral("row 0 ")
           << QStringLiteral("event 22 0 ") + evento(QStringLiteral("000014"))
           << QStringLiteral("key Pezzi_0 Escape") << QStringLiteral("event 10");
    const auto e = esegui(script);
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();

    QStringList scritte;
    for (const QString& l : e.log)
        if (l.startsWith(QStringLiteral("ROW\t")))
            scritte << l.section(u'\t', 1, 1) + u' ' + l.section(u'\t', 2).section(QStringLiteral("\\t"), 0, 1);
    const QStringList attese = {
        QStringLiteral("0 "),  // the first document's row, the causal opening nothing
        QStringLiteral("2 -D           \\tQta     2=   120x    80       "),
        QStringLiteral("4 -D           \\tQta     1=  0,80x   100       "),
        QStringLiteral("10 -D           \\t") + QString(30, u'*'),
        QStringLiteral("0 "),  // the article row, rewritten
        QStringLiteral("0 "),  // the next document's article row; no measure rows for it
    };
    ASSERT_EQ(scritte.size(), attese.size()) << scritte.join(u'\n').toStdString();
    for (int i = 0; i < attese.size(); ++i)
        EXPECT_TRUE(scritte[i].startsWith(attese[i])) << scritte[i].toStdString();

    // The article row is written back after its measure rows.
    const qsizetype chiusura = primaRiga(e.log, QStringLiteral("ROW\t10\t"));
    const QStringList dopo = e.log.mid(chiusura + 1);
    const QString riga = rigaScritta(dopo.mid(0, primaRiga(dopo, QStringLiteral("ROW\t")) + 1), 0);
    // 2 × 120 × 80 + 1 × 0,80 × 100 = 19,280 cm², 1,93 square metres at 10,00.
    ASSERT_FALSE(riga.isEmpty()) << log(e).toStdString();
    EXPECT_EQ(riga.mid(108, 17), QStringLiteral("1,93000").rightJustified(17));
    EXPECT_EQ(riga.mid(158, 18), QStringLiteral("19,30").rightJustified(18));
    EXPECT_EQ(riga.mid(60, 30), QStringLiteral("Noce nazionale").leftJustified(30));
    EXPECT_EQ(riga.mid(29, 30), QStringLiteral("Pannello").leftJustified(30));
}

TEST_F(Dialoghi, AChangedMeasuresRowTakesOnlyItsTotalAndDescriptions)
{
    const QString evento = testo({{16, QStringLiteral("ART1")}, {30, QStringLiteral("Pannello")},
                                  {109, QStringLiteral("          1,92000")}, {128, QStringLiteral("10")}});
    const auto e = esegui({
        QStringLiteral("field 192 MIS"),
        QStringLiteral("event 9"),
        QStringLiteral("event 12 0 B000012"),
        QStringLiteral("event 18 0 ") + evento,
        QStringLiteral("set TotaleQta 2,5"),
        QStringLiteral("set RigaUnoArt Pannello noce"),
        QStringLiteral("click Misure_ok"),
        QStringLiteral("event 10"),
    });
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    const QString prefisso = QStringLiteral("RETURN\t18\t0\t");
    const QStringList resi = e.log.filter(prefisso);
    ASSERT_EQ(resi.size(), 1) << log(e).toStdString();
    const QString riga = resi[0].mid(prefisso.size());
    EXPECT_EQ(riga.mid(108, 17), QStringLiteral("2,50000").rightJustified(17));
    EXPECT_EQ(riga.mid(158, 18), QStringLiteral("25,00").rightJustified(18));
    EXPECT_EQ(riga.mid(29, 30), QStringLiteral("Pannello noce").leftJustified(30));
    // A changed row gets no measure rows of its own.
    EXPECT_TRUE(e.log.filter(QStringLiteral("ROW\t")).isEmpty()) << log(e).toStdString();
}

TEST_F(Dialoghi, CellarDialogTakesDensityAndBrixFromTheMustTable)
{
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaArchivi() + QStringLiteral("/VE___VDR.TXT"),
                                   {QStringLiteral("[VALORI DENSIMETRICI E RIFRATTOMETRICI DEI MOSTI]"),
                                    QStringLiteral("Grado      Massa vol. Brix"),
                                    QStringLiteral("     10,00            1,0750     18,50"),
                                    QStringLiteral("     11,00            1,0820     19,80"),
                                    QStringLiteral("     12,00            1,0900     21,20")}));
    const QString evento = testo({{16, QStringLiteral("ART1")}, {92, QStringLiteral("LT")},
                                  {109, QStringLiteral("100")}, {128, QStringLiteral("1,50")}},
                                 QStringLiteral("000013"));
    QStringList script = primoDocumento(QStringLiteral("CAN"));
    script.insert(0, QStringLiteral("field 225 101"));
    script << QStringLiteral("event 22 0 ") + evento << QStringLiteral("set Input_par_0 11,5")
           << QStringLiteral("set Input_par_3 10") << QStringLiteral("key Input_par_3 Tab")
           << QStringLiteral("set Cantina_Input_1 Travaso") << QStringLiteral("click Cantina_ok")
           // An article that is not linked to winemaking is warned of when its quantity is entered;
           // the next row of the body gets its rows below it, the first operation's stay.
           << QStringLiteral("event 22 16 ") + testo({{16, QStringLiteral("ART2")}}, QStringLiteral("000013"))
           << QStringLiteral("key Cantina_Input_0 Enter") << QStringLiteral("event 10");
    const auto e = esegui(script);
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();

    // The load's warning that the company keeps no empties database is not this test's.
    QStringList righe = e.log;
    righe.removeIf([](const QString& l) { return l.contains(QStringLiteral("La Tabella Vuoti non esiste")); });

    // The rows of the first operation, before the second article's warning.
    const QStringList primo = righe.mid(0, primaRiga(righe, QStringLiteral("BOX\t")));
    const auto descrizione = [&primo](int indice) { return rigaScritta(primo, indice).section(u'\t', 1, 1); };
    const auto chiave = [&primo](int indice) { return rigaScritta(primo, indice).section(u'\t', 12, 12); };
    EXPECT_EQ(descrizione(3), QStringLiteral("Travaso").leftJustified(30)) << log(e).toStdString();
    EXPECT_EQ(descrizione(6), QStringLiteral("Massa Volumica          1,0820"));
    EXPECT_EQ(descrizione(7), QStringLiteral("Grado Rifratto BRIX      19,80"));
    EXPECT_EQ(descrizione(10), QStringLiteral("Estremi CCIAA Numero  REA 4567"));
    EXPECT_EQ(descrizione(11), QStringLiteral("Estremi CCIAA Data  01/02/2020"));
    EXPECT_EQ(descrizione(12), QStringLiteral("Grado BABO Uva/Mosto      11,5"));
    EXPECT_EQ(descrizione(13), QStringLiteral("Peso Lordo..........       100"));
    EXPECT_EQ(descrizione(14), QStringLiteral("Tara su Peso Lordo..         0"));
    EXPECT_EQ(descrizione(15), QStringLiteral("Tara 10   % su conf.        10"));
    EXPECT_EQ(chiave(6), QStringLiteral("R4ART1").leftJustified(30));
    EXPECT_EQ(chiave(15), QStringLiteral("RDART1").leftJustified(30));
    const QString articolo = rigaScritta(primo, 0);
    EXPECT_EQ(articolo.mid(108, 17), QStringLiteral("100,00000").rightJustified(17));
    EXPECT_EQ(articolo.mid(158, 18), QStringLiteral("150,00").rightJustified(18));

    EXPECT_EQ(rigaScritta(e.log, 12).section(u'\t', 1, 1), QStringLiteral("Grado BABO Uva/Mosto      11,5"));
    EXPECT_EQ(rigaScritta(e.log, 19).section(u'\t', 1, 1), QStringLiteral("Travaso").leftJustified(30));

    const QStringList avvisi = righe.filter(QStringLiteral("BOX\t"));
    ASSERT_EQ(avvisi.size(), 1) << log(e).toStdString();
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("L'articolo ART2          non appartiene alla vinificazione. Se ne "
                                                  "sconsiglia la movimentazione.")))
        << avvisi[0].toStdString();
}

// A row of the customer's commitment 000045 of deposit 000, series B; stato at offset 220.
QByteArray rigaImpegno(int numero, const QString& articolo, char stato = ' ')
{
    using namespace rec::RecOrdineR;
    rec::Record r(type);
    r.set(InizioRec, QStringLiteral(" "));
    r.set(TipoRecOrd, QStringLiteral("R"));
    r.set(TipoOrd, QStringLiteral("I"));
    r.set(DepOrd, QStringLiteral("000"));
    r.set(SerieOrd, QStringLiteral("B"));
    r.set(NumOrd, QStringLiteral("000045"));
    r.set(RigaOrd, QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')));
    r.set(CodArt, articolo);
    r.set(QtaOrdinata, 12.0);
    r.image()[220] = stato;
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("RecOrdineR")},
                  {QStringLiteral("_image"), QString::fromLatin1(r.image().toHex())}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

TEST_F(Dialoghi, DocumentFromCommitmentsCountsTheCommitmentsRowsBeforeItsOwn)
{
    // Rows 001 to 005 of the commitment, 003 delivered already; the rows a dialog adds to the
    // delivery note go below the five.
    QByteArray righe = causale(QStringLiteral("CA4"), '1', '2');
    for (int n = 1; n <= 5; ++n)
        righe += rigaImpegno(n, QStringLiteral("ART2"), n == 3 ? 'E' : ' ');
    QString errore;
    ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
    const QString evento = testo({{52, QStringLiteral("ART2")}, {161, QStringLiteral("4")}, {174, QStringLiteral("3")}});
    const auto e = esegui({
        QStringLiteral("field 214 CA4"),
        QStringLiteral("event 9"),
        QStringLiteral("event 12 23 I   000 B 000045"),
        QStringLiteral("event 22 3 ") + evento,
        QStringLiteral("set Cantina_Input_1 Travaso"),
        QStringLiteral("click Cantina_ok"),
        QStringLiteral("event 10"),
    });
    ASSERT_EQ(e.stato, 0) << log(e).toStdString();
    // Five rows read and the sixth missing: the last row is 6, the description goes to 6 + 1 + 2.
    EXPECT_EQ(rigaScritta(e.log, 9).section(u'\t', 1, 1), QStringLiteral("Travaso").leftJustified(30))
        << log(e).toStdString();
    // A document from commitments keeps its own columns: the quantity at 161 in 12, the amount at 206.
    const QString articolo = rigaScritta(e.log, 3);
    EXPECT_EQ(articolo.mid(48, 12), QStringLiteral("4,00000").rightJustified(12)) << articolo.toStdString();
}

}  // namespace
}  // namespace cellarix::velmadoc
