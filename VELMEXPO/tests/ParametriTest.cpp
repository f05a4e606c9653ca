// A dealer's load reads its store once: every value as the profile functions give it, key by key.
#include "VELMEXPO/Parametri.h"
#include "shared/config/Configurazione.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace cellarix::velmexpo {
namespace {

// Returns a null string when the file cannot be opened or is written short, so callers assert on
// the name before loading. The local QFile closes on return, which flushes the text before anyone
// reads it.
QString scrivi(const QTemporaryDir& dir, const QByteArray& testo)
{
    const QString nome = dir.filePath(QStringLiteral("VE__BREM.TXT"));
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size())
        return QString();
    return nome;
}

// Sections and keys in another case, blanks around names and values, quotes, comments, lines
// without "=", a key repeated, a section repeated (only the first counts), a key of the dealer's
// that lies in another section, lines ending in LF or CR LF or nothing, a Windows-1252 letter.
const QByteArray kStore =
    "Cod_Fornit_Brem=FUORI|prima di ogni sezione\r\n"
    "[parametri generali]\r\n"
    "  concessionariou =  'Brem e figli'  \r\n"
    "CodCliDaTelefon=si\n"
    "[ GRUPPO CLIENTI DEL FORNITORE BREM ]\r\n"
    "Cod_Fornit_Brem=BREM|Brem\r\n"
    "; CodiceTracciato=03\r\n"
    "codicetracciato = 00\r\n"
    "CodiceTracciato=03\r\n"
    "UnicoCli_Vastro=000000\r\n"
    "SeconCli_Vastro=\"7\r\n"
    "Rif_BollaVastro=  \"Rif. D.d.t.\"  \r\n"
    "riga senza uguale\r\n"
    "Cliente_Num_000=000001|00000001|Negozio \xe8 uno\r\n"
    "Cliente_Num_002 = 000003|00000003|Negozio tre\n"
    "Cliente_Num_002=000099|00000099|Non questo\r\n"
    "Cliente_Num_199=000200|00000200|Ultimo\r\n"
    "[Altra]\r\n"
    "Nome_File_Bolle=altro.txt\r\n"
    "[GRUPPO CLIENTI DEL FORNITORE BREM]\r\n"
    "Nome_File_Bolle=secondo.txt\r\n"
    "Cliente_Num_001=000002|00000002|Sezione ripetuta\r\n"
    "[GRUPPO CLIENTI DEL FORNITORE L07]\r\n"
    "Cod_Fornit_Brem=L07|Consorzio\r\n"
    "CodiceTracciato=07\r\n"
    "T_Bolla_Std=   \r\n"
    "R_Bolla_Std=|riga";

TEST(Parametri, ADealersLoadGivesEachValueAsTheProfileFunctions)
{
    QTemporaryDir dir;
    const QString file = scrivi(dir, kStore);
    ASSERT_FALSE(file.isEmpty());
    Concessionario p;
    // The code must be set before the load: it completes the section name the dealer's keys are
    // looked up in.
    p.CodConcessionario = QStringLiteral("BREM");
    ASSERT_EQ(CaricaConcessionario(file, p), EsitoCaricamento::Caricato);
    const QString sezione = kPrefissoSezione + p.CodConcessionario;
    // A null section stands for the dealer's own. The default is empty, so a key that is not found
    // compares as an empty text.
    const auto ini = [&](const char* sez, const char* chiave) {
        return LeggiStringaIni(QLatin1String(chiave), QString(), sez ? QLatin1String(sez) : sezione, file);
    };
    EXPECT_EQ(p.ConcessionarioU, ini("PARAMETRI GENERALI ", "ConcessionarioU"));
    EXPECT_EQ(p.ConcessionarioU, QStringLiteral("Brem e figli"));
    // Stored as "si": the load raises it to capitals, so it is compared with a literal and not
    // with the profile read.
    EXPECT_EQ(p.CodCliDaTelefon, QStringLiteral("SI"));
    EXPECT_EQ(p.CodiceTracciato, ini(nullptr, "CodiceTracciato"));
    // The commented 03 is skipped and the later 03 comes too late: the first live line of a key
    // wins.
    EXPECT_EQ(p.CodiceTracciato, QStringLiteral("00"));
    // A quote without its partner is part of the value; only a matching pair around it is dropped.
    EXPECT_EQ(p.SeconCli_Vastro, QStringLiteral("\"7"));
    EXPECT_EQ(p.Rif_BollaVastro, ini(nullptr, "Rif_BollaVastro"));
    EXPECT_EQ(p.Rif_BollaVastro, QStringLiteral("Rif. D.d.t."));
    // The key stands only in another section and in the repeated one, and neither is read for this
    // dealer.
    EXPECT_EQ(p.Nome_File_Bolle, QString());
    // MaxCli is the last index, not the count: 2 means three points of sale. Keys 000, 002 and 199
    // are packed into places 0, 1 and 2, the gaps closed and the second 002 ignored.
    ASSERT_EQ(p.MaxCli, 2);
    // The first code is widened with zeros from the 6 stored digits to 12, while the second keeps
    // its 8.
    const struct {
        const char* vastro;
        const char* brem;
    } punti[] = {{"000000000001", "00000001"}, {"000000000003", "00000003"}, {"000000000200", "00000200"}};
    for (int i = 0; i <= p.MaxCli; ++i) {
        EXPECT_EQ(p.vastro(i), QLatin1String(punti[i].vastro)) << i;
        EXPECT_EQ(p.brem(i), QLatin1String(punti[i].brem)) << i;
    }
}

TEST(Parametri, AMissingDealerOrStoreAndALayout07TemplateWrittenWhenBlank)
{
    QTemporaryDir dir;
    const QString file = scrivi(dir, kStore);
    ASSERT_FALSE(file.isEmpty());
    Concessionario nessuno;
    nessuno.CodConcessionario = QStringLiteral("ALTRO");
    // A dealer without a section is reported as missing, yet the general parameters are already
    // filled in, as the next check shows.
    EXPECT_EQ(CaricaConcessionario(file, nessuno), EsitoCaricamento::NonEsiste);
    EXPECT_EQ(nessuno.ConcessionarioU, QStringLiteral("Brem e figli"));
    Concessionario senzaFile;
    senzaFile.CodConcessionario = QStringLiteral("BREM");
    EXPECT_EQ(CaricaConcessionario(dir.filePath(QStringLiteral("manca.txt")), senzaFile), EsitoCaricamento::NonEsiste);

    Concessionario l07;
    l07.CodConcessionario = QStringLiteral("L07");
    ASSERT_EQ(CaricaConcessionario(file, l07), EsitoCaricamento::Caricato);
    // The stored value is only blanks, so the load takes the standard template and writes it to
    // the store. In memory a template lacks its first character, as "|riga" becomes "riga".
    EXPECT_EQ(l07.T_bolle_Std, kTBollaStd.mid(1));
    EXPECT_EQ(l07.R_bolle_Std, QStringLiteral("riga"));
    const QString sezione = kPrefissoSezione + l07.CodConcessionario;
    // The store holds the whole template, first character included; writing the shortened one
    // would lose another character at each load.
    EXPECT_EQ(LeggiStringaIni(QStringLiteral("T_Bolla_Std"), QString(), sezione, file), kTBollaStd);
    // Loaded again, the template is the one written.
    Concessionario ancora;
    // A fresh object, so that its values can come only from the store and not from the first load.
    // It also shows that the last line, which had no line ending, survived the rewriting.
    ancora.CodConcessionario = QStringLiteral("L07");
    ASSERT_EQ(CaricaConcessionario(file, ancora), EsitoCaricamento::Caricato);
    EXPECT_EQ(ancora.T_bolle_Std, l07.T_bolle_Std);
    EXPECT_EQ(ancora.R_bolle_Std, l07.R_bolle_Std);
}

}  // namespace
}  // namespace cellarix::velmexpo
