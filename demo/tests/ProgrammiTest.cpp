// The demo company as scripts/demo prepares it, met through the programs a clerk starts: the empties
// dialog of a document, the delivery note, accompanying document and labels, and the export run with
// the window's defaults.
#include "shared/codec/Cp1252.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::demo {
namespace {

const QString kSorgenti = QStringLiteral(CELLARIX_SOURCE_DIR);

class DemoUfficio : public ::testing::Test {
protected:
    // One demo company for the suite: made once, as the user's first run of scripts/demo makes it.
    static void SetUpTestSuite()
    {
        cartella = std::make_unique<testing::TempCompany>();
        const QString radice = cartella->root() + QStringLiteral("/demo");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a display the script prepares the company and stops before the menu.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("CELLARIX_BUILD_DIR"), QDir(QStringLiteral(CELLARIX_BIN_DIR "/..")).absolutePath());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kSorgenti + QStringLiteral("/scripts/demo"), {radice});
        p.waitForFinished(300000);
        uscitaDemo = QString::fromUtf8(p.readAll());
        windir = radice + QStringLiteral("/windows");
        if (!QFile::exists(radice + QStringLiteral("/.demo-ready")))
            windir.clear();
    }
    static void TearDownTestSuite() { cartella.reset(); }

    void SetUp() override { ASSERT_FALSE(windir.isEmpty()) << uscitaDemo.toStdString(); }

    static testing::EsitoProgramma esegui(const QString& programma, const QStringList& script)
    {
        auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/") + programma, *cartella, script,
                                          {QStringLiteral("CELLARIX_WINDIR=") + windir});
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    // A text file a program wrote, as lines.
    static QStringList righe(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"));
    }

    // The record of the demo's data file whose field has the value.
    static QJsonObject record(const char* file, const char* campo, const QString& valore)
    {
        QFile f(kSorgenti + QStringLiteral("/demo/data/") + QLatin1String(file) + QStringLiteral(".jsonl"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        for (const QByteArray& r : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(r).object();
            if (o.value(QLatin1String(campo)).toString() == valore)
                return o;
        }
        return {};
    }

    // Delivery note B 8 of customer 7 (oil, sparkling wine and a red) printed to a text file; dopo
    // runs once the note is found.
    static QStringList stampaBolla(const QStringList& scelte, const QStringList& dopo = {})
    {
        const QString file = cartella->root() + QStringLiteral("/bolla.txt");
        QFile::remove(file);
        esegui(QStringLiteral("VELMPDOC"),
               QStringList(scelte) << QStringLiteral("set AlfaBolla B") << QStringLiteral("set NumeroBolla 000008")
                                   << QStringLiteral("key NumeroBolla Tab") << dopo << QStringLiteral("option dstampa 2")
                                   << QStringLiteral("savefile ") + file << QStringLiteral("click CmdOK")
                                   << QStringLiteral("close"));
        return righe(file);
    }

    static inline std::unique_ptr<testing::TempCompany> cartella;
    static inline QString windir;
    static inline QString uscitaDemo;
};

TEST_F(DemoUfficio, TheEmptiesDialogProposesTheReturnableBottlesAsWellAsTheCrates)
{
    // Five cartons of the table red in 1 l returnable bottles, twelve a carton, on a delivery note of
    // the causal that asks cartons and pieces; the customer holds no empties yet.
    QString riga(330, u' ');
    riga.replace(6, 1, QStringLiteral("B"));
    riga.replace(8, 6, QStringLiteral("000901"));
    riga.replace(15, 9, QStringLiteral("RTVNV1000"));
    riga.replace(108, 1, QStringLiteral("5"));
    const QString chiave = QStringLiteral("B   001 A 000901");
    const auto e = esegui(QStringLiteral("VELMADOC"),
                          {QStringLiteral("field 192 400"), QStringLiteral("field 225 2"), QStringLiteral("event 9"),
                           QStringLiteral("event 12 0 ") + chiave, QStringLiteral("event 16 0 ") + riga,
                           QStringLiteral("set cart 5"), QStringLiteral("click ok_vuo"), QStringLiteral("click conferma"),
                           QStringLiteral("event 10")});
    // The empties taken, from the summary of each empties row written into the document.
    QMap<QString, int> presi;
    for (const QString& l : e.log) {
        // "ROW", the row's index and its fields, each field after a "\t".
        const QStringList riga = l.split(u'\t');
        const QStringList campi = riga.value(2).split(QStringLiteral("\\t"));
        if (riga.value(0) != QLatin1String("ROW") || !campi.value(0).startsWith(QLatin1String("VUO")))
            continue;
        // The summary's columns: held before, taken, returned, held after.
        presi[campi.value(0).trimmed()] = campi.value(12).mid(7, 7).trimmed().toInt();
    }
    const QMap<QString, int> attesi{{QStringLiteral("VUO001"), 60}, {QStringLiteral("VUO002"), 5}};
    EXPECT_EQ(presi, attesi) << e.log.join(u'\n').toStdString();
}

TEST_F(DemoUfficio, TheDeliveryNoteNamesItsRecipientWeighsTheOilAndStatesThePayment)
{
    const QStringList bolla = stampaBolla({QStringLiteral("option tstampa 2")});
    ASSERT_FALSE(bolla.isEmpty());
    const QString nome = record("anagra", "CodClienteAna", QStringLiteral("000007"))
                             .value(QStringLiteral("RagioneSociale")).toString();
    const QStringList destinatario = bolla.filter(QRegularExpression(QStringLiteral("^Destinatario:")));
    ASSERT_EQ(destinatario.size(), 1) << bolla.join(u'\n').toStdString();
    EXPECT_TRUE(destinatario[0].startsWith(QStringLiteral("Destinatario: ") + nome)) << destinatario[0].toStdString();
    EXPECT_TRUE(destinatario[0].contains(QRegularExpression(QStringLiteral("Cod\\. cliente:\\s+7$"))))
        << destinatario[0].toStdString();
    // 24 bottles of oil at 0,9 kg and 18 of wine at 1,35 kg.
    const QStringList peso = bolla.filter(QStringLiteral("Peso kg:"));
    ASSERT_EQ(peso.size(), 1) << bolla.join(u'\n').toStdString();
    EXPECT_TRUE(peso[0].contains(QRegularExpression(QStringLiteral("Peso kg:\\s+45[.,]9$")))) << peso[0].toStdString();
    const QStringList pagamento = bolla.filter(QRegularExpression(QStringLiteral("^Pagamento: \\S")));
    ASSERT_EQ(pagamento.size(), 1) << bolla.join(u'\n').toStdString();
    EXPECT_TRUE(pagamento[0].startsWith(QStringLiteral("Pagamento: Bonifico 30 gg d.f."))) << pagamento[0].toStdString();
}

TEST_F(DemoUfficio, TheAccompanyingDocumentGivesTheConsigneesExciseCodeAndReference)
{
    // The place of delivery the clerk gives in "Altri Dati".
    const QStringList daa = stampaBolla({QStringLiteral("option tstampa 0")},
                                        {QStringLiteral("click AltriDati"),
                                         QStringLiteral("set Destinatario_3 Magazzino Il Melograno"),
                                         QStringLiteral("set Destinatario_4 Via dei Priori 3 - 06123 Perugia"),
                                         QStringLiteral("click CmdOK")});
    const QJsonObject cliente = record("clifor", "CodClienteAna", QStringLiteral("000007"));
    const QString accisa = cliente.value(QStringLiteral("CampoLibero1")).toString();
    const QString riferimento = cliente.value(QStringLiteral("CampoLibero2")).toString();
    ASSERT_FALSE(accisa.isEmpty());
    ASSERT_FALSE(riferimento.isEmpty());
    const QStringList riga = daa.filter(QStringLiteral("Codice accisa: ") + accisa);
    ASSERT_EQ(riga.size(), 1) << daa.join(u'\n').toStdString();
    EXPECT_TRUE(riga[0].contains(QStringLiteral("Riferimento: ") + riferimento)) << riga[0].toStdString();
    const QStringList consegna = daa.filter(QRegularExpression(QStringLiteral("^\\s*Luogo di consegna: ")));
    ASSERT_EQ(consegna.size(), 1) << daa.join(u'\n').toStdString();
    EXPECT_TRUE(consegna[0].contains(QRegularExpression(
        QStringLiteral("Luogo di consegna: Magazzino Il Melograno\\s+Via dei Priori 3 - 06123 Perugia$"))))
        << consegna[0].toStdString();
    // The boxes in their order: the representative (14) before the place, date and length of the
    // journey (15 to 17).
    const auto riga14 = std::find_if(daa.begin(), daa.end(), [](const QString& r) { return r.startsWith(u"14 "); });
    const auto riga15 = std::find_if(daa.begin(), daa.end(), [](const QString& r) { return r.startsWith(u"15 "); });
    ASSERT_NE(riga14, daa.end()) << daa.join(u'\n').toStdString();
    ASSERT_NE(riga15, daa.end()) << daa.join(u'\n').toStdString();
    EXPECT_LT(riga14 - daa.begin(), riga15 - daa.begin()) << daa.join(u'\n').toStdString();
    EXPECT_TRUE(riga15->contains(QStringLiteral("16 Data:")) && riga15->contains(QStringLiteral("17 Durata:")));
}

TEST_F(DemoUfficio, EachLabelGivesItsPackagesAndBothTownsWithTheirProvince)
{
    const QStringList etichette = stampaBolla({QStringLiteral("check Etichette 1"), QStringLiteral("key Etichette Tab")});
    QStringList colli;
    for (const QString& r : etichette)
        if (r.startsWith(QLatin1String("Colli:")))
            colli << r.mid(6).trimmed();
    // Labels are for the wine alone: one carton of sparkling wine, two of the red.
    EXPECT_EQ(colli, (QStringList{QStringLiteral("1"), QStringLiteral("2")}))
        << etichette.join(u'\n').toStdString();
    // The sender's town and the recipient's, each followed by its province, on every label.
    const QJsonObject cliente = record("anagra", "CodClienteAna", QStringLiteral("000007"));
    const QString citta = cliente.value(QStringLiteral("LocalitaAna")).toString();
    const QString provincia = cliente.value(QStringLiteral("ProvinciaAna")).toString();
    ASSERT_FALSE(citta.isEmpty());
    ASSERT_FALSE(provincia.isEmpty());
    const QRegularExpression destinatario(QStringLiteral("^\\d{5} ") + QRegularExpression::escape(citta) +
                                          QStringLiteral("\\s+\\(") + provincia + QStringLiteral("\\)$"));
    const QRegularExpression mittente(QStringLiteral("^\\s+Via delle Vigne 12\\s+53040 Castelventoso\\s+SI$"));
    EXPECT_EQ(etichette.filter(destinatario).size(), 2) << etichette.join(u'\n').toStdString();
    EXPECT_EQ(etichette.filter(mittente).size(), 2) << etichette.join(u'\n').toStdString();
}

TEST_F(DemoUfficio, TheArticleListingShowsMoneyInCents)
{
    const QString file = cartella->root() + QStringLiteral("/articoli.txt");
    esegui(QStringLiteral("VELMLART"),
           {QStringLiteral("set Da_Cod_articolo RCV2024SF"), QStringLiteral("set A_Cod_articolo RCV2024SF"),
            QStringLiteral("check DatiInStampa_18 1"), QStringLiteral("option dstampa 2"),
            QStringLiteral("savefile ") + file, QStringLiteral("click CmdOK"), QStringLiteral("close")});
    const double costo = record("angart", "CodArt", QStringLiteral("RCV2024SF")).value(QStringLiteral("CostoStandard")).toDouble();
    ASSERT_GT(costo, 0);
    const QStringList elenco = righe(file);
    const QStringList riga = elenco.filter(QStringLiteral("|RCV2024SF"));
    ASSERT_EQ(riga.size(), 1) << elenco.join(u'\n').toStdString();
    EXPECT_TRUE(riga[0].endsWith(u'|' + QString::number(costo, 'f', 2).replace(u'.', u',').rightJustified(14) + u'|'))
        << riga[0].toStdString();
}

TEST_F(DemoUfficio, TheArticleEditorSpeaksFirstOfTheCodeJustTyped)
{
    // A new wine without its VAT code yet, a category that does not exist typed and Enter: the
    // category is named first; Enter again, and then the VAT code.
    const auto e = esegui(QStringLiteral("VELMEDIT"),
                          {QStringLiteral("set codice_articolo PROVA0750"), QStringLiteral("key codice_articolo Tab"),
                           QStringLiteral("set descr1 Rosso di prova"), QStringLiteral("set um_principale BT"),
                           QStringLiteral("set contrpart_ric 5101001"), QStringLiteral("set codice_catvino XX"),
                           QStringLiteral("key codice_catvino Enter"), QStringLiteral("key codice_catvino Enter"),
                           QStringLiteral("set codice_iva 22"), QStringLiteral("click ripristina"),
                           QStringLiteral("close")});
    const QStringList attese = {
        QStringLiteral("BOX\tCategorie vino\texclamation\tOK\tCategoria vino inesistente."),
        QStringLiteral("BOX\tANAGRAFICA ARTICOLI BEVANDE\texclamation\tOK\tcodice_iva - Campo obbligatorio."),
    };
    EXPECT_EQ(e.log, attese) << e.log.join(u'\n').toStdString();
}

TEST_F(DemoUfficio, TheExportWithTheWindowsDefaultsSendsTheLargeRetailersDeferredInvoices)
{
    const QString file = cartella->root() + QStringLiteral("/gdo01.txt");
    const auto e = esegui(QStringLiteral("VELMEXPO"),
                          {QStringLiteral("set Nome_File ") + file, QStringLiteral("key Da_Num_Doc Tab"),
                           QStringLiteral("key A_Num_Doc Tab"), QStringLiteral("click CmdOK"), QStringLiteral("close")});
    const QString fine = e.log.filter(QStringLiteral("Elaborazione terminata")).join(u'\n');
    // Three invoices, one a point of sale, over four delivery notes.
    EXPECT_TRUE(fine.contains(QStringLiteral("Esportati n.  3  Documenti"))) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(fine.contains(QStringLiteral("- Totale bolle esportate: 4"))) << fine.toStdString();
    // Each row names the delivery note it came with: the notes the invoices' description rows refer to.
    QSet<QString> bolle, attese;
    for (const QString& r : righe(file))
        if (!r.trimmed().isEmpty())
            bolle << r.mid(12, 6);
    QFile movimenti(kSorgenti + QStringLiteral("/demo/data/movmag.jsonl"));
    ASSERT_TRUE(movimenti.open(QIODevice::ReadOnly));
    static const QRegularExpression riferimento(QStringLiteral("^Da D\\.D\\.T\\. n\\. (\\d+) del"));
    for (const QByteArray& r : movimenti.readAll().split('\n')) {
        const auto m = riferimento.match(QJsonDocument::fromJson(r).object().value(QStringLiteral("DescrMov")).toString());
        if (m.hasMatch())
            attese << m.captured(1).rightJustified(6, u'0');
    }
    EXPECT_EQ(attese.size(), 4);
    EXPECT_EQ(bolle, attese);
}

}  // namespace
}  // namespace cellarix::demo
