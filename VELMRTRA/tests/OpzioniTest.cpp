// The trade register's options as "CANTINA.INI" gives them.
#include "VELMRTRA/Opzioni.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

namespace cellarix::velmrtra {
namespace {

// Writes the given lines under the print section of CANTINA.INI in a temporary company, then has
// LeggiFileIni fill an OpzioniRegcom from them. LeggiFileIni changes the structure it receives, so
// a value no key sets stays as it was; passing an earlier result back in as the last argument
// shows this. The tests cover a missing file, values cut at fixed positions and the limit on
// excluded deposits.
OpzioniRegcom leggi(testing::TempCompany& azienda, const QStringList& righe, OpzioniRegcom o = {})
{
    const QString file = azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI");
    EXPECT_TRUE(azienda.scriviFile(file, QStringList{QStringLiteral("[STAMPA REGISTRI CANTINA]")} + righe));
    LeggiFileIni(o, file);
    return o;
}

TEST(Opzioni, MissingFileGivesThePrintWithoutMaintenance)
{
    testing::TempCompany azienda;
    OpzioniRegcom o;
    // The file is never written here, so what is checked below are the values that hold without
    // it.
    LeggiFileIni(o, azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"));
    EXPECT_EQ(o.FleggaSchedeArticoli, QStringLiteral("SI"));
    EXPECT_EQ(o.RiStampa, QStringLiteral("NO"));
    EXPECT_TRUE(o.Causale_Raggr.isEmpty());
    EXPECT_TRUE(o.DepEsclusi.isEmpty());
    EXPECT_FALSE(o.manutenzione());
}

TEST(Opzioni, KeysAndTheirTails)
{
    testing::TempCompany azienda;
    // The value is cut by position: SI000123A262 gives the flag SI, the six-character number
    // 000123, the single letter A and the three-character code 262.
    OpzioniRegcom o = leggi(azienda, {QStringLiteral("SFLEGGAREGISTRICANTIN=SI000123A262"),
                                      QStringLiteral("RAGGR_MOV_CON_CAUSALE=7"),
                                      QStringLiteral("DEPO_ESCLUSI_SU_R_COM=003005"),
                                      QStringLiteral("SFLEGGASCHEDEARTICOLI=9"),
                                      QStringLiteral("FLEGGA_REGISTRICANTIN=si"),
                                      QStringLiteral("DEPOSITODILAVOROORDIN=002")});
    EXPECT_EQ(o.SFleggaRegistriCantina, QStringLiteral("SI"));
    EXPECT_EQ(o.TrattaRegistriCantina_NumDoc, QStringLiteral("000123"));
    EXPECT_EQ(o.TrattaRegistriCantina_AlfDoc, QStringLiteral("A"));
    EXPECT_EQ(o.TrattaRegistriCantina_codCau, QStringLiteral("262"));
    // Padded with zeros to three digits: 7 becomes 007.
    EXPECT_EQ(o.Causale_Raggr, QStringLiteral("007"));
    // The codes follow one another without separators, three characters each, so 003005 is two
    // deposits. The joined list puts a dash before each code, the first included.
    EXPECT_EQ(o.DepEsclusi, (QStringList{QStringLiteral("003"), QStringLiteral("005")}));
    EXPECT_EQ(o.Lista_Dep_Esclusi, QStringLiteral("-003-005"));
    // 9 is not accepted as an article-card code and turns the option to NO.
    EXPECT_EQ(o.SFleggaSchedeArticoli, QStringLiteral("NO"));
    // A lower-case flag reads its tail but is not taken for "SI".
    EXPECT_EQ(o.FleggaRegistriCantina, QStringLiteral("si"));
    EXPECT_EQ(o.DepLav, QStringLiteral("002"));
    EXPECT_TRUE(o.manutenzione());

    // "SI" is the article-card code 0 with "S "; "6C" the code 6 with "C ".
    o = leggi(azienda, {QStringLiteral("SFLEGGASCHEDEARTICOLI=SI")}, o);
    // Joining the two fields with a bar makes the trailing space of the second part of the
    // comparison.
    EXPECT_EQ(o.SFleggaSchedeArticoli + u'|' + o.ValCampo, QStringLiteral("0|S "));
    o = leggi(azienda, {QStringLiteral("SFLEGGASCHEDEARTICOLI=6C")}, o);
    EXPECT_EQ(o.SFleggaSchedeArticoli + u'|' + o.ValCampo, QStringLiteral("6|C "));
    // The tail read earlier stays until another sets it.
    EXPECT_EQ(o.TrattaRegistriCantina_NumDoc, QStringLiteral("000123"));
}

TEST(Opzioni, TheDepositToClearIsReadAtItsPositionsAsTheParametersFormWritesIt)
{
    testing::TempCompany azienda;
    const OpzioniRegcom o = leggi(azienda, {QStringLiteral("AzzeraMovimentiDeposi=  2000123A262")});
    // The first three characters are kept with their leading spaces; trimming them would shift the
    // number, letter and code that follow. The key is also found in mixed case.
    EXPECT_EQ(o.AzzeraMovimentiDeposito, QStringLiteral("  2"));
    EXPECT_EQ(o.TrattaRegistriCantina_NumDoc, QStringLiteral("000123"));
    EXPECT_EQ(o.TrattaRegistriCantina_AlfDoc, QStringLiteral("A"));
    EXPECT_EQ(o.TrattaRegistriCantina_codCau, QStringLiteral("262"));
}

TEST(Opzioni, MoreThanTwentyExcludedDepositsStopTheReading)
{
    testing::TempCompany azienda;
    QString depositi;
    // Builds 001002 and so on up to 021, one code more than the limit.
    for (int i = 1; i <= 21; ++i)
        depositi += QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    const OpzioniRegcom o = leggi(azienda, {QStringLiteral("DEPO_ESCLUSI_SU_R_COM=") + depositi,
                                            QStringLiteral("STAMPA_TUTTI_DEPOSITI=SI")});
    // The first twenty stay in the list. The key after them in the file is not read, so
    // StampaTuttiDepositi remains false despite its SI.
    EXPECT_EQ(o.DepEsclusi.size(), 20);
    EXPECT_FALSE(o.StampaTuttiDepositi);
}

}  // namespace
}  // namespace cellarix::velmrtra
