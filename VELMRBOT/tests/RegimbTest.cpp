// The bottling register's options and heading layout, without a window.
#include "VELMRBOT/Opzioni.h"
#include "VELMRBOT/Regimb.h"
#include "VELMRBOT/tests/Azienda.h"
#include "platform/host/RecordManager.h"
#include "platform/ui/UiRecorder.h"
#include "registers/Progressivi.h"
#include "shared/records/Records.h"
#include "testing/TempCompany.h"
#include "testing/CambiaMovimento.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace cellarix::velmrbot {
namespace {

// One row of the option table: righe is written to the file as given, and atteso holds the
// complete result, so an empty atteso means every option stays at its default.
struct CasoOpzioni {
    const char* nome;
    QStringList righe;  // empty: no file
    OpzioniRegimb atteso;
};

// Starts from a default OpzioniRegimb and lets the lambda change it, so a case spells out only the
// options that must differ while the others are still compared.
OpzioniRegimb con(const std::function<void(OpzioniRegimb&)>& cambia)
{
    OpzioniRegimb o;
    cambia(o);
    return o;
}

// Each key in the table is exactly 21 characters long, so the "=" stands at index 21 and the value
// starts at index 22.
TEST(Opzioni, ReadByTheirFirst21CharactersWithDefaultsAndClamps)
{
    // The number cases pin the limits: position 25 is cut to 17, whereas position 0 is not raised
    // to a minimum but falls back to the default, as width 0 does. The A4 case gives "si" in lower
    // case and must still switch the option on.
    const QList<CasoOpzioni> casi = {
        {"no file", {}, {}},
        {"every key",
         {QStringLiteral("FLEGGA_SCHEDEARTICOLI=NO"), QStringLiteral("DEPOSITODILAVOROORDIN=003"),
          QStringLiteral("STAMPA_REGISTRICANTIN=SI"), QStringLiteral("POSIZIONEPEZZISURIGA2=05"),
          QStringLiteral("VINOSFUSODAMOVMACOLLI=6"), QStringLiteral("STAMPA_R_IMBOTT_IN_A4=si"),
          QStringLiteral("STAMPA_R_IMBOTT_IN_OR=SI"), QStringLiteral("N_CAR_COLONNA_R_IMBOT=07")},
         con([](OpzioniRegimb& o) {
             o.FleggaSchedeArticoli = QStringLiteral("NO");
             o.DepLav = QStringLiteral("003");
             o.RiStampa = QStringLiteral("SI");
             o.PosRiga = 5;
             o.ColliSfuso = 6;
             o.FormatoA4 = true;
             o.Orizzontale = true;
             o.NCarColonna = 7;
         })},
        {"lower case key, later line wins",
         {QStringLiteral("posizionepezzisuriga2=03"), QStringLiteral("PosizionePezziSuRiga2=04")},
         con([](OpzioniRegimb& o) { o.PosRiga = 4; })},
        {"commented line", {QStringLiteral(";POSIZIONEPEZZISURIGA2=05")}, {}},
        {"position 0", {QStringLiteral("POSIZIONEPEZZISURIGA2=00")}, {}},
        {"position 25", {QStringLiteral("POSIZIONEPEZZISURIGA2=25")}, con([](OpzioniRegimb& o) { o.PosRiga = 17; })},
        {"width 0 keeps 5", {QStringLiteral("N_CAR_COLONNA_R_IMBOT=00")}, {}},
    };
    QTemporaryDir dir;
    for (const CasoOpzioni& c : casi) {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("CANTINA.INI"));
        // The cases share one path, so a case without lines finds no file only if whatever an
        // earlier case wrote is deleted first.
        QFile::remove(file);
        if (!c.righe.isEmpty()) {
            // The block scope matters: f is flushed and closed when it ends, before LeggiFileIni
            // opens the same path.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((c.righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        }
        OpzioniRegimb o;
        o.PosRiga = 9;  // a reading starts from the defaults
        // If the reader only overwrote the keys it found, the 9 set above would survive in the
        // cases that have no position line.
        LeggiFileIni(o, file);
        EXPECT_EQ(o.FleggaSchedeArticoli, c.atteso.FleggaSchedeArticoli) << c.nome;
        EXPECT_EQ(o.DepLav, c.atteso.DepLav) << c.nome;
        EXPECT_EQ(o.RiStampa, c.atteso.RiStampa) << c.nome;
        EXPECT_EQ(o.PosRiga, c.atteso.PosRiga) << c.nome;
        EXPECT_EQ(o.ColliSfuso, c.atteso.ColliSfuso) << c.nome;
        EXPECT_EQ(o.FormatoA4, c.atteso.FormatoA4) << c.nome;
        EXPECT_EQ(o.Orizzontale, c.atteso.Orizzontale) << c.nome;
        EXPECT_EQ(o.NCarColonna, c.atteso.NCarColonna) << c.nome;
    }
}

// The first four fields are the input of a heading, the last three what it must measure.
struct CasoTestata {
    int formati;
    int larghezza;
    bool a4;
    // Pass of an A4 print: with 12 formats, pass 1 carries formats 1 to 8 and pass 2 the remaining
    // 4.
    int ciclo;
    int colonne;     // format columns in the heading
    int riga5;       // length of the dash line
    int bordo;       // length of the "=" and "*" lines
};

TEST(Testata, WidthGrowsWithTheFormatColumnsAndA4SplitsThemAfterTheEighth)
{
    testing::TempCompany azienda;
    // Off A4, the format columns start after 82 characters and take width + 1 each: 9 formats of
    // width 5 give 82 + 9 * 6 = 136 for dashes and borders alike. With 7 of width 6 the dashes end
    // at 82 + 7 * 7 = 131, while the borders stay at 132.
    const QList<CasoTestata> casi = {
        {0, 5, false, 1, 0, 132, 132},  {7, 6, false, 1, 7, 131, 132},  {9, 5, false, 1, 9, 136, 136},
        {12, 5, true, 1, 8, 132, 132},  {12, 5, true, 2, 4, 132, 132},  {8, 5, true, 1, 8, 132, 132},
    };
    for (const CasoTestata& c : casi) {
        // A new Regimb for each case, because the loop below appends to its lists and title
        // string; a reused one would carry over the formats of the case before.
        Regimb r;
        r.opzioni.NCarColonna = int16_t(c.larghezza);
        for (int i = 1; i <= c.formati; ++i) {
            r.tabelle.CodFormati << QStringLiteral("F%1").arg(i);
            r.tabelle.CapFormati << float(i);
            // Each title is its own number padded to the column width plus a bar, such as "    9|"
            // for width 5, so the check on row 7 can tell which format a block begins with.
            r.TitoliFormati += QString::number(i).rightJustified(c.larghezza) + u'|';
        }
        Selezioni s;
        r.Prepara_Intestazione(s, c.a4, c.ciclo);
        const QStringList& t = r.pagina.RigheTestata;
        const QString caso = QStringLiteral("%1 formats, width %2, A4 %3, pass %4").arg(c.formati).arg(c.larghezza).arg(c.a4).arg(c.ciclo);
        EXPECT_EQ(t[5].size(), c.riga5) << caso.toStdString();
        EXPECT_EQ(t[1].size(), c.bordo) << caso.toStdString();
        EXPECT_EQ(t[10], QString(c.bordo, u'*')) << caso.toStdString();
        EXPECT_EQ(t[6].count(QLatin1String("|Lt")), c.colonne) << caso.toStdString();
        // The titles of the block's own formats, from the first of the block.
        if (c.colonne > 0) {
            // Index 82 is where the first title begins. In pass 2 it must be format 9, which shows
            // that the first eight titles were skipped and not printed again.
            EXPECT_TRUE(t[7].mid(82).startsWith(QString::number(c.ciclo == 1 ? 1 : 9).rightJustified(c.larghezza)))
                << caso.toStdString();
        }
    }
}

TEST(Stampa, TestPrintFromKeptMovementsSeesAChangeMadeWhileAQuestionWaits)
{
    // The movement before the period makes the run ask before its first line; while it asks, the
    // bottling of the 12th doubles. What the scan kept no longer stands: the line shows the
    // movement as it is now.
    constexpr qintptr H = 7373;
    namespace M = rec::RecMovmag;
    prova::AziendaImbottigliamento azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    ASSERT_EQ(host::VBInit(H), 1);
    for (int16_t f : {0, 14, 1, 8, 15, 4, 5, 2, 54})
        host::AperturaFile(H, f, 2);
    ui::UiRecorder recorder;
    // Declared after recorder, so it is destroyed first and the recorder outlives its use as the
    // current interface.
    ui::ScopedUi scoped(recorder);
    // Queued before the run, since the question comes up inside EsaminaMovMag and needs its answer
    // ready.
    recorder.queueAnswer(ui::Answer::Yes);
    // The sink runs in the middle of EsaminaMovMag, when the recorder receives the warning text;
    // that is how the test changes data between the scan and the printing of later lines.
    recorder.setLineSink([](const QString& riga) {
        if (!riga.contains(QLatin1String("Ci sono n.0001")))
            return;
        const bool cambiato = testing::MoltiplicaQuantita(H, [](const rec::Record& mov) {
            return mov.get(M::NumDoc) == QLatin1String("000102") && mov.get(M::CodArt).trimmed() == QLatin1String("VB150");
        }, 2);
        // Separates a change that never matched a movement from a run that printed outdated
        // figures.
        EXPECT_TRUE(cambiato) << "movement 000102 not rewritten";
    });

    Regimb r;
    r.handle = H;
    r.titolo = QStringLiteral("Registro di Imbottigliamento");
    r.DepositoCorrente = QStringLiteral("001");
    r.ProgrDep = registri::LeggiProgressiviDeposito(H, r.DepositoCorrente, r.PosDep);
    // The period is given twice, here as yyyymmdd numbers and in Selezioni as dd/mm/yyyy text;
    // both must name the same month.
    r.DataIniziale = 20160101;
    r.DataFinale = 20160131;
    QStringList righe;
    // Collects the printed lines in righe, captured by reference, so the checks can read them
    // after the run.
    r.pagina.uscita.riga = [&](QString& l) { righe << l; };
    r.pagina.LunghezzaPagina = 66;
    r.InitCatForTap();
    r.tieniImmagini = true;
    Selezioni s;
    s.TData = QStringLiteral("01/01/2016");
    s.TDataF = QStringLiteral("31/01/2016");
    s.DepositoScelto = QStringLiteral("001 Cantina Centrale");
    r.EsaminaMovMag(s, {});
    host::VBEnd(H);

    EXPECT_TRUE(recorder.lines().join(u'\n').contains(QLatin1String("Ci sono n.0001")));
    // Returns the first printed line with the given beginning, or an empty string when there is
    // none, so a missing line fails the contains check that follows.
    const auto voce = [&](const char* inizio) {
        for (const QString& l : righe)
            if (l.startsWith(QLatin1String(inizio)))
                return l;
        return QString();
    };
    // The first line was read before the question; the bottling of the 12th after it.
    EXPECT_TRUE(voce("    41|05/01/16|000101/I|").contains(QLatin1String("|       6,000|"))) << righe.join(u'\n').toStdString();
    const QString doppia = voce("    43|12/01/16|000102/I|");
    // 360,000 and 240 are the figures after doubling; a line built from what the scan had kept
    // would show half of them, 180,000 and 120.
    EXPECT_TRUE(doppia.contains(QLatin1String("|     360,000|            |     |  240|"))) << doppia.toStdString();
}

}  // namespace
}  // namespace cellarix::velmrbot
