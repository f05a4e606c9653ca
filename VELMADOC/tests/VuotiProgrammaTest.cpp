// VELMADOC's empties road run offscreen through the UI script driver and the host control's script
// lines, on a company with a customer holding empties on a contract with premiums: the empties
// dialog confirmed writes the heading, empties and premium rows into the document, the saving
// stores the customer's position (read back with the data tool); a repeated calculation replaces
// its rows, a cancelled one keeps the confirmed one; a document already saved is changed, not new.
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/win/Windows.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"
#include "testing/Danni.h"
#include "testing/Programma.h"
#include "testing/SenzaPrivilegi.h"
#include "testing/TempCompany.h"
#include "vuoti/DbVuoti.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmadoc {
namespace {

const char* kAzienda = R"(
{"type": "RecCaum", "_image": "%VUO%"}
{"type": "RecCaum", "_image": "%VEN%"}
{"type": "RecAngart", "CodArt": "VINO1", "DescrArt": "Rosso della casa", "PezziConfezione": 6, "CodVuoto": "BOTT", "CodContenitore": "CASSA"}
{"type": "RecAngart", "CodArt": "CASSA", "DescrArt": "Cassa 6 bottiglie", "UnMisPrinc": "PZ", "CodIvaArt": " 22", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"}
{"type": "RecAngart", "CodArt": "BOTT", "DescrArt": "Bottiglia 75 cl", "UnMisPrinc": "PZ", "CodIvaArt": " 22", "GruppoMerc": "TV", "SottogruppoMerc": "VUO"}
{"type": "RecAnagra", "CodClienteAna": "000101", "RagioneSociale": "Enoteca Rossi"}
{"type": "RecFile63", "CodContratto": "CONTR1", "RigaContratto": "001", "CodArt": "CASSA", "ValoreRigaContratto": 3}
{"type": "RecListino", "DepListino": "000", "CodArt": "VINO1", "CodListino": "97", "CodArt2": "VINO1", "DepListino2": "000", "CodListino2": "97", "CodListino3": "97", "DepListino3": "000", "CodArt3": "VINO1", "PrezzoListino": 0.5}
)";

// A causal of delivery notes with its input type: 7 the autonomous empties, 0 quantities by
// containers and pieces.
QByteArray causale(const QString& codice, char tipo)
{
    rec::Record r(rec::RecCaum::type);
    r.set(rec::RecCaum::InizioRec, QStringLiteral(" "));
    r.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
    r.set(rec::RecCaum::CodCaum, codice);
    r.set(rec::RecCaum::CodiceTabResto, QString());
    r.set(rec::RecCaum::DescrCausale, QStringLiteral("Vendita con vuoti"));
    r.image()[38] = '1';
    r.image()[51] = tipo;
    r.image()[93] = '0';
    return r.image().toHex();
}

class Vuoti : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QByteArray righe = QByteArray(kAzienda)
                               .replace("%VUO%", causale(QStringLiteral("VUO"), '7'))
                               .replace("%VEN%", causale(QStringLiteral("VEN"), '0'));
        QString errore;
        ASSERT_TRUE(azienda.carica(righe, &errore)) << errore.toStdString();
        servizivuoti::CreaDbVuoti(PercorsoDbVuoti());
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('BOTT','Bottiglia 75 cl',0.1,0.2)"));
        d->execute(QStringLiteral("INSERT INTO tabvuoti VALUES ('CASSA','Cassa 6 bottiglie',2.5,4)"));
        d->execute(QStringLiteral("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[data ultimo reso],"
                                  "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],"
                                  "[Importo Premi]) VALUES ('000101','',datevalue('01/02/2024'),'S','CONTR1','S','S',40)"));
        d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000101','CASSA',10,3,0)"));
        d->close();
    }

    testing::EsitoProgramma esegui(const QStringList& dialogo, const QString& chiave = QStringLiteral("B   001 A 000012"),
                                   const QString& causale = QStringLiteral("VUO"))
    {
        QStringList script = {
            QStringLiteral("field 192 ") + causale,
            QStringLiteral("field 225 101"),
            QStringLiteral("event 9"),
            QStringLiteral("event 12 0 ") + chiave,
            QStringLiteral("event 16 0 ") + rigaVino(),
        };
        script << dialogo << QStringLiteral("event 14 0 ") + chiave << QStringLiteral("event 10");
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        return e;
    }

    // Ten cases of the wine on a delivery note's first row.
    static QString rigaVino()
    {
        QString t(330, u' ');
        t.replace(6, 1, QStringLiteral("B"));
        t.replace(8, 6, QStringLiteral("000012"));
        t.replace(15, 5, QStringLiteral("VINO1"));
        t.replace(108, 2, QStringLiteral("10"));
        return t;
    }

    // The document body as the host holds it at the end: every row the add-on wrote, in order.
    static QStringList corpo(const QStringList& log)
    {
        QStringList righe;
        for (const QString& l : log) {
            const QStringList p = l.split(u'\t');
            const bool scritta = p.value(0) == QLatin1String("ROW");
            if (!scritta && p.value(0) != QLatin1String("RETURN"))
                continue;
            const int indice = p.value(scritta ? 1 : 2).toInt();
            while (righe.size() <= indice)
                righe.append(QString());
            righe[indice] = p.mid(scritta ? 2 : 3).join(u'\t').replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        }
        return righe;
    }

    // The rows of a table as the data tool dumps them, by their first column.
    QMap<QString, QJsonObject> dump(const QString& tabella, const QString& chiave2 = QString())
    {
        QProcess p;
        p.start(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), {QStringLiteral("db-dump"), PercorsoDbVuoti(), tabella});
        EXPECT_TRUE(p.waitForFinished(30000));
        QMap<QString, QJsonObject> righe;
        for (const QByteArray& riga : p.readAllStandardOutput().split('\n')) {
            if (riga.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(riga).object();
            righe.insert(o.value(QStringLiteral("codcli")).toString() + u'/' +
                             o.value(chiave2.isEmpty() ? QStringLiteral("codcli") : chiave2).toString(),
                         o);
        }
        return righe;
    }

    testing::TempCompany azienda;
};

const QString kConferma = QStringLiteral("click conferma");

TEST_F(Vuoti, ConfirmedCalculationWritesItsRowsAndTheSavingStoresThePosition)
{
    const auto e = esegui({
        QStringLiteral("click ok_vuo"),
        QStringLiteral("set resi_1 4"),
        QStringLiteral("key resi_1 Tab"),
        QStringLiteral("set rifbolle1 Consegna dell'8 marzo"),
        kConferma,
    });
    const QStringList righe = corpo(e.log);
    // Each row at its place from the body's last row (the wine, 0): the heading at 1, the bottle's
    // place (2) empty as the bottle did not move, the crate's at 3 with its returns after it; the
    // premium rows 3 places after the rows the calculation counted.
    ASSERT_EQ(righe.size(), 10) << righe.join(u'\n').toStdString();
    const auto campo = [&](int riga, int n) { return righe[riga].split(u'\t').value(n); };
    EXPECT_EQ(righe[0].mid(15, 5), QStringLiteral("VINO1"));
    // The heading, then the ten crates the wine carries taken and the four returned with the three
    // returns stored before, at the contract's price with the article's VAT code (deposits charged).
    EXPECT_EQ(campo(1, 0), QStringLiteral("-D           "));
    EXPECT_EQ(campo(1, 1), QStringLiteral("*******RIEPILOGO  VUOTI*******"));
    for (int vuota : {2, 5})
        EXPECT_TRUE(righe[vuota].isEmpty()) << vuota;
    EXPECT_EQ(campo(3, 0), QStringLiteral("CASSA        "));
    EXPECT_EQ(campo(3, 1), QStringLiteral("Cassa 6 bottiglie        Presi"));
    EXPECT_EQ(campo(3, 3), QStringLiteral("         10,00000"));
    EXPECT_EQ(campo(3, 4), QStringLiteral(" 22"));
    EXPECT_EQ(campo(3, 5), QStringLiteral("               3  "));
    EXPECT_EQ(campo(3, 8), QStringLiteral("             30,00"));
    EXPECT_EQ(campo(4, 1), QStringLiteral("Cassa 6 bottiglie        Resi "));
    EXPECT_EQ(campo(4, 3), QStringLiteral("         -7,00000"));
    // The premium of ten cases at 0,50 on the customer's stored 40.
    EXPECT_EQ(campo(6, 0), QStringLiteral("-C           "));
    EXPECT_EQ(campo(6, 1), QStringLiteral("*******Riepilogo  Premi*******"));
    EXPECT_EQ(campo(7, 1), QStringLiteral("Importo Accantonato:     40,00"));
    EXPECT_EQ(campo(8, 1), QStringLiteral("Importo Documento..:      5,00"));
    EXPECT_EQ(campo(9, 1), QStringLiteral("Importo Totale.....:     45,00"));

    const auto cli = dump(QStringLiteral("posvuoticli"));
    ASSERT_TRUE(cli.contains(QStringLiteral("000101/000101")));
    EXPECT_EQ(cli[QStringLiteral("000101/000101")].value(QStringLiteral("rifbollereso1")).toString(),
              QStringLiteral("Consegna dell'8 marzo"));
    EXPECT_EQ(cli[QStringLiteral("000101/000101")].value(QStringLiteral("Importo Premi")).toDouble(), 45);
    const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
    // 10 held + 10 taken - 4 returned - 3 other returns; the other returns are counted now.
    EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 13);
    EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti resi")).toInt(), 0);
    EXPECT_TRUE(vuo.contains(QStringLiteral("000101/BOTT")));
}

TEST_F(Vuoti, OkWithEmptiesInTheQuantityDialogCountsBottlesAndCrates)
{
    // Ten cases of six: ten crates taken, and sixty bottles unless the options leave the article's
    // first empty out (as the default options do); the crates' stored other returns are charged
    // back on the same row.
    for (const bool bottiglie : {false, true}) {
        if (bottiglie) {
            ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                                           {QStringLiteral("[GESTIONE VUOTI]"),
                                            QStringLiteral("Disattiva_CodiceVuoto=NO")}));
        }
        const auto e = esegui({QStringLiteral("set cart 10"), QStringLiteral("click ok_vuo"), kConferma},
                              QStringLiteral("B   001 A 000012"), QStringLiteral("VEN"));
        const QStringList righe = corpo(e.log);
        ASSERT_GE(righe.size(), 4) << righe.join(u'\n').toStdString();
        const auto campo = [&](int riga, int n) { return righe[riga].split(u'\t').value(n); };
        EXPECT_EQ(campo(1, 12), QStringLiteral("S.Prec.|Conseg|Resi  |S.Attu.|"));
        // The bottle's place is 2 and the crate's 3, whether the bottle is written or not.
        if (bottiglie) {
            EXPECT_EQ(campo(2, 0), QStringLiteral("BOTT         "));
            EXPECT_EQ(campo(2, 3), QStringLiteral("         60,00000"));
            EXPECT_EQ(campo(2, 8), QStringLiteral("              6,00"));
            EXPECT_EQ(campo(2, 12), QStringLiteral("      0     60  _____     60 ").leftJustified(30));
        } else {
            EXPECT_TRUE(righe[2].isEmpty()) << righe[2].toStdString();
        }
        const int r = 3;
        EXPECT_EQ(campo(r, 0), QStringLiteral("CASSA        ")) << bottiglie;
        EXPECT_EQ(campo(r, 3), QStringLiteral("          7,00000"));
        EXPECT_EQ(campo(r, 12), QStringLiteral("     10     10      3     17 ").leftJustified(30));
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/BOTT")].value(QStringLiteral("vuoti in carico")).toInt(), bottiglie ? 60 : 0);
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 17);
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("DELETE FROM posvuotivuo WHERE codvuoto='BOTT'"));
        d->execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=10, [vuoti resi]=3"));
        d->close();
    }
}

TEST_F(Vuoti, ARepeatedCalculationReplacesItsRowsAndACancelledOneKeepsTheConfirmed)
{
    const auto e = esegui({
        QStringLiteral("click ok_vuo"),
        QStringLiteral("set resi_1 4"),
        QStringLiteral("key resi_1 Tab"),
        kConferma,
        QStringLiteral("click ok_vuo"),
        QStringLiteral("set resi_1 2"),
        QStringLiteral("key resi_1 Tab"),
        kConferma,
        QStringLiteral("click ok_vuo"),
        QStringLiteral("set resi_1 9"),
        QStringLiteral("key resi_1 Escape"),
    });
    const QStringList righe = corpo(e.log);
    EXPECT_EQ(righe.filter(QStringLiteral("*******RIEPILOGO  VUOTI*******")).size(), 1) << righe.join(u'\n').toStdString();
    EXPECT_EQ(righe.filter(QRegularExpression(QStringLiteral("^CASSA"))).size(), 2);
    EXPECT_EQ(righe.filter(QStringLiteral("         -5,00000")).size(), 1);
    EXPECT_EQ(righe.filter(QStringLiteral("Importo Documento")).size(), 1);
    EXPECT_TRUE(e.log.filter(QStringLiteral("l'ultimo calcolo confermato")).size() == 1) << e.log.join(u'\n').toStdString();
    const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
    EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 15);
}

TEST_F(Vuoti, OptionsAddSeparatorsSummariesAndEmptiesThatDidNotMove)
{
    ASSERT_TRUE(azienda.scriviFile(azienda.cartellaWindows() + QStringLiteral("/CANTINA.INI"),
                                   {QStringLiteral("[GESTIONE VUOTI]"), QStringLiteral("RigheStaccoVuotixBoll=D02.40"),
                                    QStringLiteral("Riepilogo_Su_Riga_Due=SI"),
                                    QStringLiteral("TuttiIVuotiSuCorpoDoc=SI")}));
    auto d = db::Database::open(PercorsoDbVuoti());
    d->execute(QStringLiteral("INSERT INTO posvuotivuo VALUES ('000101','BOTT',5,0,0)"));
    d->close();
    const auto e = esegui({QStringLiteral("click ok_vuo"), QStringLiteral("set resi_1 4"),
                           QStringLiteral("key resi_1 Tab"), kConferma});
    const QStringList righe = corpo(e.log);
    ASSERT_GE(righe.size(), 8) << righe.join(u'\n').toStdString();
    const auto campo = [&](int riga, int n) { return righe[riga].split(u'\t').value(n); };
    // Two rows of 40 stops from place 3: 30 in the description, the rest on line 2; the heading
    // after the last of them, not over it, and the lines after the heading.
    for (int r : {1, 2})
        EXPECT_TRUE(righe[r].isEmpty()) << r;
    for (int r : {3, 4}) {
        EXPECT_EQ(campo(r, 0), QStringLiteral("-D           "));
        EXPECT_EQ(campo(r, 1), QString(30, u'.'));
        EXPECT_EQ(campo(r, 12), QString(10, u'.').leftJustified(30));
    }
    EXPECT_EQ(campo(5, 12), QStringLiteral("S.Prec.|Conseg|Resi  |S.Attu.|"));
    // The bottle did not move but is held: a description row with its summary.
    EXPECT_EQ(campo(6, 0), QStringLiteral("-C           "));
    EXPECT_EQ(campo(6, 1), QStringLiteral("Bottiglia 75 cl").leftJustified(30));
    EXPECT_EQ(campo(6, 12), QStringLiteral("      5      0  _____      5 ").leftJustified(30));
    // The crate on one net row: 10 taken, 7 returned.
    EXPECT_EQ(campo(7, 0), QStringLiteral("CASSA        "));
    EXPECT_EQ(campo(7, 3), QStringLiteral("          3,00000"));
    EXPECT_EQ(campo(7, 12), QStringLiteral("     10     10      7     13 ").leftJustified(30));
}

TEST_F(Vuoti, AMissingOrUnrepairableDatabaseTurnsTheEmptiesOff)
{
    struct Caso {
        QByteArray contenuto;  // empty: no file
        QString avviso;
    };
    const Caso casi[] = {
        {QByteArray(), QStringLiteral("La Tabella Vuoti non esiste. La Gestione Vuoti non verrà pertanto attivata. ")},
        {QByteArray("not a database at all"), QStringLiteral("La Tabella Vuoti ") + win::displayPath(PercorsoDbVuoti()) +
                                                  QStringLiteral(" è danneggiata e non è stato possibile ripararla. La "
                                                                 "Gestione Vuoti non verrà pertanto attivata. ")},
    };
    for (const Caso& c : casi) {
        QFile::remove(win::resolvePath(PercorsoDbVuoti()));
        if (!c.contenuto.isEmpty()) {
            QFile f(win::resolvePath(PercorsoDbVuoti()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenuto);
        }
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda,
                                                {QStringLiteral("event 9"), QStringLiteral("event 10")});
        EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("BOX\tAttenzione\texclamation\tOK\t") + c.avviso).size(), 1)
            << e.log.join(u'\n').toStdString();
    }
}

TEST_F(Vuoti, ARepairThatLostPositionsIsAskedAboutAndStoresNothingFromThem)
{
    // The positions' table unreadable: the repair cannot bring them back. The opening that repaired, and
    // every one after it until the user chooses, asks naming the file, the table, the records lost and
    // the kept damaged file; answered No, the empties management stays off and the document stores no
    // position rebuilt from zero.
    const QString file = win::resolvePath(PercorsoDbVuoti());
    ASSERT_TRUE(testing::AzzeraRadice(file, QStringLiteral("posvuotivuo")));
    const QString chiave = QStringLiteral("B   001 A 000012");
    for (int apertura = 0; apertura < 2; ++apertura) {
        const auto e = testing::EseguiProgramma(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda,
            {QStringLiteral("startanswer No"), QStringLiteral("field 192 VUO"), QStringLiteral("field 225 101"),
             QStringLiteral("event 9"), QStringLiteral("event 12 0 ") + chiave, QStringLiteral("event 16 0 ") + rigaVino(),
             QStringLiteral("event 14 0 ") + chiave, QStringLiteral("event 10")});
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList copie = testing::CopieAccanto(file);
        ASSERT_EQ(copie.size(), 1) << copie.join(u' ').toStdString();
        const QString copia = QFileInfo(file).absolutePath() + u'/' + copie[0];
        const QStringList box = e.log.filter(QRegularExpression(QStringLiteral("^BOX\t")));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].startsWith(QStringLiteral("BOX\tAttenzione\texclamation\tYesNo\tL'archivio ") +
                                      win::displayPath(file) + QStringLiteral(" è stato riparato il ")))
            << box[0].toStdString();
        EXPECT_TRUE(box[0].contains(QStringLiteral(", ma non è stato possibile recuperare tutti i record.\\nRecord persi: "
                                                   "tabella Posizioni Vuoti: tutti i record (1).\\nIl file danneggiato è "
                                                   "stato conservato come ") +
                                    copia + QStringLiteral(". Non è una copia")))
            << box[0].toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral("(No: la Gestione Vuoti non verrà attivata e la situazione vuoti dei "
                                                   "clienti non sarà aggiornata)")))
            << box[0].toStdString();
        EXPECT_EQ(corpo(e.log).size(), 1) << corpo(e.log).join(u'\n').toStdString();
        EXPECT_TRUE(dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto")).isEmpty());
        EXPECT_EQ(dump(QStringLiteral("posvuoticli")).size(), 1);
    }
}

TEST_F(Vuoti, ADatabaseThatCannotBeOpenedIsToldByTheFileAndTheCause)
{
    // Held by another program past the wait, and read-only when it needs the columns of this release:
    // the load's error box names the file and the cause; the document goes on without the empties.
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QString scritta = QStringLiteral("BOX\tVELMADOC\tcritical\tOK\tSi è verificato il seguente errore nella Sub "
                                           "Form_Load_VasVb :\\n");
    {
        sqlite3* altro = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &altro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(altro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        qputenv("CELLARIX_ATTESA_PROVA", "300");
        const auto e = esegui({});
        qunsetenv("CELLARIX_ATTESA_PROVA");
        sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(altro);
        // Waited for, then told as a warning: no fault of the program's.
        EXPECT_EQ(e.log.filter(QRegularExpression(QStringLiteral("^BOX\t"))),
                  QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tLa Tabella Vuoti ") + win::displayPath(file) +
                              QStringLiteral(" è in uso da un altro programma. La Gestione Vuoti non verrà pertanto "
                                             "attivata: la situazione vuoti del cliente non sarà aggiornata da questo "
                                             "documento.")});
    }
    QFile::remove(file);
    QList<db::TableDef> vecchio = servizivuoti::SchemaDbVuoti();
    vecchio[1].fields.removeIf([](const db::FieldDef& f) { return f.name.endsWith(QLatin1String("Premi")); });
    db::Database::create(PercorsoDbVuoti(), vecchio);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const testing::FigliSenzaPrivilegi utente;
    if (!utente.attivo() && ::geteuid() == 0)
        GTEST_SKIP() << "the program would run with the superuser's rights";
    const auto e = esegui({});
    EXPECT_EQ(e.log.filter(QRegularExpression(QStringLiteral("^BOX\t"))),
              QStringList{scritta + QStringLiteral("3051-Il file ") + win::displayPath(file) +
                          QStringLiteral(" è in sola lettura.")});
}

// Read-only for everyone, or for its owner alone (others of the group may write): opened and read, the
// write is refused, and that is what the box says.
TEST_F(Vuoti, ASaveOnAReadOnlyDatabaseSaysWhichFileAndWhy)
{
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const testing::FigliSenzaPrivilegi utente;
    if (!utente.attivo() && ::geteuid() == 0)
        GTEST_SKIP() << "the program would run with the superuser's rights";
    for (const mode_t modo : {mode_t(0444), mode_t(0464)}) {
        SCOPED_TRACE(modo);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), modo), 0);
        const auto e = esegui({QStringLiteral("click ok_vuo"), kConferma});
        const QStringList box = e.log.filter(QStringLiteral("NON è stata aggiornata"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral("OK\tLa Situazione Vuoti NON è stata aggiornata in quanto si è verificato "
                                                   "l'errore 3051: il file ") +
                                    win::displayPath(file) + QStringLiteral(" è in sola lettura.")))
            << box[0].toStdString();
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 10);
    }
}

TEST_F(Vuoti, ADamagedDatabaseIsToldByWhatItLacksAndTurnsTheEmptiesOff)
{
    // An index, a field or a key of another kind, damaged by another hand: told once at the start by
    // the file and what is wrong, the empties management off; the document goes on and nothing is
    // stored in the damaged file.
    const struct {
        const char* sql;
        const char* causa;
    } casi[] = {
        {"DROP INDEX \"tabvuoti:ind_vuoti\"", "'ind_vuoti' non è un indice della tabella 'tabvuoti'. (errore 3800)"},
        {"DROP INDEX \"posvuoticli:ind_posvuo_clienti\"",
         "'ind_posvuo_clienti' non è un indice della tabella 'posvuoticli'. (errore 3800)"},
        {"ALTER TABLE tabvuoti RENAME COLUMN codart TO codice",
         "Il campo 'codart' non esiste nella tabella 'tabvuoti'. (errore 3265)"},
        {"UPDATE posvuotivuo SET codcli = CAST(codcli AS BLOB)",
         "La tabella 'posvuotivuo' contiene valori non validi nel campo 'codcli' (1 record). (errore 3421)"},
    };
    const QString file = win::resolvePath(PercorsoDbVuoti());
    const QString integro = file + QStringLiteral(".integro");
    ASSERT_TRUE(QFile::copy(file, integro));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.sql);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(integro, file));
        sqlite3* db = db::detail::openFile(file, false);
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        db::detail::closeFile(db);
        QFile danneggiato(file);
        ASSERT_TRUE(danneggiato.open(QIODevice::ReadOnly));
        const QByteArray prima = danneggiato.readAll();
        danneggiato.close();

        const QString chiave = QStringLiteral("B   001 A 000012");
        const auto e = testing::EseguiProgramma(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda,
            {QStringLiteral("field 192 VUO"), QStringLiteral("field 225 101"), QStringLiteral("event 9"),
             QStringLiteral("event 12 0 ") + chiave, QStringLiteral("event 16 0 ") + rigaVino(),
             QStringLiteral("event 14 0 ") + chiave, QStringLiteral("event 10")});
        EXPECT_EQ(e.stato, 0) << e.errori.toStdString();
        const QStringList box = e.log.filter(QRegularExpression(QStringLiteral("^BOX\t")));
        EXPECT_EQ(box, QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tL'archivio dei vuoti ") +
                                   win::displayPath(PercorsoDbVuoti()) + QStringLiteral(" è danneggiato o incompleto: ") +
                                   QString::fromUtf8(c.causa) +
                                   QStringLiteral(".\\nLa Gestione Vuoti non verrà pertanto attivata.")});
        EXPECT_EQ(corpo(e.log).size(), 1) << corpo(e.log).join(u'\n').toStdString();
        ASSERT_TRUE(danneggiato.open(QIODevice::ReadOnly));
        EXPECT_EQ(danneggiato.readAll(), prima);
        danneggiato.close();
    }
}

TEST_F(Vuoti, ADocumentAlreadySavedIsChangedAndANewOneIsNot)
{
    // The delivery note 001/A/000012 exists: its rows and the other returns are in the stored
    // balance already; only what the dialog changes moves it.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecTBolle", "DepBol": "001", "SerieBol": "A", "NumBol": "000012"})"));
    struct Caso {
        QString chiave;
        int saldo, resi;
        bool intestazione;
    };
    const Caso casi[] = {{QStringLiteral("B   001 A 000012"), 6, 3, false},
                         {QStringLiteral("B   001 A 000013"), 13, 0, true}};
    for (const Caso& c : casi) {
        const auto e = esegui({QStringLiteral("click ok_vuo"), QStringLiteral("set resi_1 4"),
                               QStringLiteral("key resi_1 Tab"), kConferma},
                              c.chiave);
        const QStringList righe = corpo(e.log);
        EXPECT_EQ(righe.filter(QStringLiteral("RIEPILOGO  VUOTI")).size(), c.intestazione ? 1 : 0)
            << c.chiave.toStdString();
        if (c.intestazione) {
            // Heading, bottles, crates taken and returned count 4 rows: the premiums go at 7 to 10.
            ASSERT_EQ(righe.size(), 11) << righe.join(u'\n').toStdString();
            EXPECT_TRUE(righe[7].contains(QStringLiteral("*******Riepilogo  Premi*******")));
            EXPECT_TRUE(righe[10].contains(QStringLiteral("Importo Totale")));
            EXPECT_TRUE(righe[4].contains(QStringLiteral("Resi "))) << righe[4].toStdString();
        }
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), c.saldo)
            << c.chiave.toStdString();
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti resi")).toInt(), c.resi)
            << c.chiave.toStdString();
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=10, [vuoti resi]=3"));
        d->close();
    }
}

// Two delivery notes entered one after the other in the host's window: saving the first begins the
// second under the next number with an empty body, so each note holds its own rows and empties, and
// each saving moves the customer's position by its own note. Typing the code fills the row's
// description from the article master.
TEST_F(Vuoti, TwoDocumentsSavedInOneRunKeepTheirEmptiesApart)
{
    const auto e = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda,
        {QStringLiteral("event 9"), QStringLiteral("set Causale VUO"), QStringLiteral("set Cliente 101"),
         QStringLiteral("click CmdNuovo"),
         // The first note: ten cases, four crates returned.
         QStringLiteral("set RigaArticolo VINO1"), QStringLiteral("set RigaQuantita 10"), QStringLiteral("click CmdConferma"),
         QStringLiteral("click ok_vuo"), QStringLiteral("set resi_1 4"), QStringLiteral("key resi_1 Tab"), kConferma,
         QStringLiteral("click CmdSalva"),
         // The second: five cases, nothing returned.
         QStringLiteral("set RigaArticolo VINO1"), QStringLiteral("set RigaQuantita 5"), QStringLiteral("click CmdConferma"),
         QStringLiteral("click ok_vuo"), kConferma, QStringLiteral("click CmdSalva"), QStringLiteral("click CmdChiudi")});
    ASSERT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    // Each note's article row is the first of its body, under its own number, with the article's
    // description; the crates' rows written after it, in the note of that number, count that note's
    // cases alone.
    QStringList articoli;
    QMap<QString, QStringList> casse;  // by the number of the note they were written in
    QString nota;
    for (const QString& l : e.log) {
        const QStringList p = l.split(u'\t');
        if (p.value(0) == QLatin1String("RETURN")) {
            nota = p.value(3).mid(6, 8);
            articoli << p.value(2) + u' ' + nota + u' ' + p.value(3).mid(29, 30).trimmed();
        } else if (p.value(0) == QLatin1String("ROW") && p.value(2).startsWith(QLatin1String("CASSA"))) {
            casse[nota] << p.value(1) + u' ' + p.value(2).split(QStringLiteral("\\t")).value(1).trimmed() + u' ' +
                               p.value(2).split(QStringLiteral("\\t")).value(3).trimmed();
        }
    }
    EXPECT_EQ(articoli, (QStringList{QStringLiteral("0 B 000001 Rosso della casa"),
                                     QStringLiteral("0 B 000002 Rosso della casa")}))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(casse, (QMap<QString, QStringList>{
                         {QStringLiteral("B 000001"), {QStringLiteral("3 Cassa 6 bottiglie        Presi 10,00000"),
                                                       QStringLiteral("4 Cassa 6 bottiglie        Resi -7,00000")}},
                         {QStringLiteral("B 000002"), {QStringLiteral("3 Cassa 6 bottiglie        Presi 5,00000")}}}))
        << e.log.join(u'\n').toStdString();
    // 10 held + 10 taken - 4 returned - 3 other returns, then 5 more taken.
    const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
    EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 18);
    // The second note's premiums go on from what the first one stored, as after a start: 40 + 5.
    QStringList accantonati;
    for (const QString& l : e.log)
        if (l.startsWith(QLatin1String("ROW")) && l.contains(QLatin1String("Importo Accantonato:")))
            accantonati << l.section(QStringLiteral("Importo Accantonato:"), 1).section(QStringLiteral("\\t"), 0, 0).trimmed();
    EXPECT_EQ(accantonati, (QStringList{QStringLiteral("40,00"), QStringLiteral("45,00")})) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(dump(QStringLiteral("posvuoticli"))[QStringLiteral("000101/000101")].value(QStringLiteral("Importo Premi")).toDouble(),
              47.5);
}

// A note's save waits at a box (a date its dialog cannot take) after the dialog read the customer's
// position, while another program stores the same customer's empties to its end: another note of ten
// cases, which charges the three other returns, or a return of five crates posted by the empties
// management. The note then moves the position as stored by its own taken and returned, as if the two
// had come one after the other, and says that the position was not the one it showed.
TEST_F(Vuoti, ASaveAppliesTheNoteToThePositionAnotherProgramStoredMeanwhile)
{
    const QString chiave = QStringLiteral("B   001 A 000012");
    const QString altra = QStringLiteral("B   001 A 000013");
    const QStringList nota = {QStringLiteral("field 192 VUO"), QStringLiteral("field 225 101"), QStringLiteral("event 9"),
                              QStringLiteral("event 12 0 ") + chiave, QStringLiteral("event 16 0 ") + rigaVino(),
                              QStringLiteral("click ok_vuo"), QStringLiteral("set resi_1 4"), QStringLiteral("key resi_1 Tab"),
                              QStringLiteral("set data_ultimo_reso 31/02/2024"), kConferma,
                              QStringLiteral("set data_ultimo_reso 01/03/2024"), kConferma,
                              QStringLiteral("event 14 0 ") + chiave, QStringLiteral("event 10")};
    struct Caso {
        const char* nome;
        QString eseguibile;
        QStringList script;
        int carico, resi;  // CASSA's position after both, one after the other
        QString cambiata;
    };
    const Caso casi[] = {
        // The other note first (10 + 10 - 3 other returns: 17 held, none returned), then this one read
        // from there: 17 + 10 - 4.
        {"another note", QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"),
         {QStringLiteral("field 192 VUO"), QStringLiteral("field 225 101"), QStringLiteral("event 9"),
          QStringLiteral("event 12 0 ") + altra, QStringLiteral("event 16 0 ") + rigaVino(), QStringLiteral("click ok_vuo"),
          kConferma, QStringLiteral("event 14 0 ") + altra, QStringLiteral("event 10")},
         23, 0,
         QStringLiteral("CASSA: vuoti in carico 10 nel calcolo, 17 memorizzati, ora 23; altri resi 3 nel calcolo, 0 "
                        "memorizzati, ora 0.")},
        // This note first (10 + 10 - 4 - 3), then the five crates returned.
        {"a return", QStringLiteral(CELLARIX_BIN_DIR "/VELMEMPT"),
         {QStringLiteral("click resovuoti"), QStringLiteral("set codice_cliente 101"),
          QStringLiteral("key codice_cliente Tab"), QStringLiteral("set ultreso_1 5"), QStringLiteral("key ultreso_1 Tab"),
          QStringLiteral("answer Yes"), QStringLiteral("click conferma"), QStringLiteral("close")},
         13, 5,
         QStringLiteral("CASSA: vuoti in carico 10 nel calcolo, 10 memorizzati, ora 13; altri resi 3 nel calcolo, 8 "
                        "memorizzati, ora 5.")},
    };
    ASSERT_TRUE(azienda.carica(R"({"type": "RecClifor", "TipoClFo": "C", "CodClienteAna": "000101"})"));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("UPDATE posvuotivuo SET [vuoti in carico]=10, [vuoti resi]=3 WHERE codvuoto='CASSA'"));
        d->execute(QStringLiteral("DELETE FROM posvuotivuo WHERE codvuoto<>'CASSA'"));
        d->execute(QStringLiteral("UPDATE posvuoticli SET [Importo Premi]=40"));
        d->close();
        bool tenuto = false;
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda, nota, QStringLiteral("finestra:1"),
            [&] {
                const auto a = testing::EseguiProgramma(c.eseguibile, azienda, c.script, {}, QStringLiteral("altra"));
                EXPECT_EQ(a.stato, 0) << a.log.join(u'\n').toStdString() << a.errori.toStdString();
            },
            &tenuto);
        ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), c.carico);
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti resi")).toInt(), c.resi);
        const QStringList cambiata = e.log.filter(QStringLiteral("è stata modificata da un altro programma"));
        ASSERT_EQ(cambiata.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(cambiata[0].startsWith(QStringLiteral(
            "BOX\tVasVb\tinformation\tOK\tLa situazione vuoti del cliente 000101 è stata modificata da un altro programma "
            "dopo il calcolo dei vuoti del documento: i vuoti presi e resi del documento sono stati applicati alla "
            "situazione memorizzata.\\nCASSA: ")))
            << cambiata[0].toStdString();
        EXPECT_TRUE(cambiata[0].endsWith(c.cambiata)) << cambiata[0].toStdString();
    }
}

// A deposit price that no price field of the rows can hold stops the calculation at its reading,
// told by the empty's code, the table and the file; nothing reaches the document.
TEST_F(Vuoti, ADepositPriceNoRowCanHoldIsRefusedWhereItIsRead)
{
    for (const char* prezzo : {"1e308", "1e300", "1e20"}) {
        SCOPED_TRACE(prezzo);
        auto d = db::Database::open(PercorsoDbVuoti());
        d->execute(QStringLiteral("UPDATE tabvuoti SET [prezzo a cauzione]=? WHERE codart='CASSA'"),
                   {QString::fromLatin1(prezzo).toDouble()});
        d->close();
        const auto e = esegui({QStringLiteral("click ok_vuo")});
        const QStringList righe = corpo(e.log);
        EXPECT_EQ(righe.size(), 1) << righe.join(u'\n').toStdString();
        EXPECT_TRUE(righe.filter(QStringLiteral("INF")).isEmpty());
        const QStringList box = e.log.filter(QRegularExpression(QStringLiteral("^BOX\t")));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].startsWith(QStringLiteral("BOX\tAttenzione\texclamation\tOK\tL'archivio dei vuoti ") +
                                      win::displayPath(PercorsoDbVuoti()) +
                                      QStringLiteral(" non può essere letto: il prezzo a cauzione del vuoto CASSA nella "
                                                     "tabella 'tabvuoti' (")))
            << box[0].toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral(") è un numero che le righe del documento non possono contenere "
                                                   "(errore 3421).\\nIl calcolo dei vuoti del documento non viene "
                                                   "eseguito.")))
            << box[0].toStdString();
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 10);
    }

    // The same price in the customer's contract, named by its line and the host file.
    ASSERT_TRUE(azienda.carica(R"({"type": "RecFile63", "CodContratto": "CONTR2", "RigaContratto": "001", "CodArt": "CASSA", "ValoreRigaContratto": 1e308})"));
    auto d = db::Database::open(PercorsoDbVuoti());
    d->execute(QStringLiteral("UPDATE tabvuoti SET [prezzo a cauzione]=2.5"));
    d->execute(QStringLiteral("UPDATE posvuoticli SET [Codice Contratto]='CONTR2'"));
    d->close();
    const auto e = esegui({QStringLiteral("click ok_vuo")});
    EXPECT_EQ(corpo(e.log).size(), 1);
    EXPECT_EQ(e.log.filter(QRegularExpression(QStringLiteral("^BOX\t"))),
              QStringList{QStringLiteral("BOX\tAttenzione\texclamation\tOK\tIl prezzo del vuoto CASSA alla riga 001 del "
                                         "contratto CONTR2 (archivio dei contratti, file 63) è 1E+308, un numero che le "
                                         "righe del documento non possono contenere.\\nIl calcolo dei vuoti del "
                                         "documento non viene eseguito.")})
        << e.log.join(u'\n').toStdString();
}

// The empties database held by another program at the saving, past the wait (shortened for the test):
// for a write of its own (the table still read), or whole (not even read, as a writer committing holds it).
// The box says as a warning the file, the cause, what of the note was not stored and how to bring it in;
// the position stays as it was.
TEST_F(Vuoti, ASaveThatFindsTheDatabaseHeldSaysSo)
{
    const QString chiave = QStringLiteral("B   001 A 000012");
    // A box the note waits at (a date its dialog cannot take) before the save.
    const QStringList nota = {QStringLiteral("field 192 VUO"), QStringLiteral("field 225 101"), QStringLiteral("event 9"),
                              QStringLiteral("event 12 0 ") + chiave, QStringLiteral("event 16 0 ") + rigaVino(),
                              QStringLiteral("click ok_vuo"), QStringLiteral("set resi_1 4"), QStringLiteral("key resi_1 Tab"),
                              QStringLiteral("set data_ultimo_reso 31/02/2024"), kConferma,
                              QStringLiteral("set data_ultimo_reso 01/03/2024"), kConferma,
                              QStringLiteral("event 14 0 ") + chiave, QStringLiteral("event 10")};
    // No premiums: nothing reads the database between the box and the save.
    auto d = db::Database::open(PercorsoDbVuoti());
    d->execute(QStringLiteral("UPDATE posvuoticli SET [Gestione Premi]='N', [Stampa Premi]='N'"));
    d->close();
    qputenv("CELLARIX_ATTESA_PROVA", "300");
    for (const char* presa : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(presa);
        sqlite3* altro = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(win::resolvePath(PercorsoDbVuoti())).constData(), &altro), SQLITE_OK);
        bool tenuto = false;
        int preso = SQLITE_ERROR;
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMADOC"), azienda, nota, QStringLiteral("finestra:1"),
            [&] { preso = sqlite3_exec(altro, presa, nullptr, nullptr, nullptr); }, &tenuto);
        sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(altro);
        ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
        ASSERT_EQ(preso, SQLITE_OK);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        const QStringList box = e.log.filter(QStringLiteral("NON è stata aggiornata"));
        ASSERT_EQ(box.size(), 1) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(box[0].endsWith(QStringLiteral("\texclamation\tOK\tLa Situazione Vuoti NON è stata aggiornata in quanto "
                                                   "si è verificato l'errore 3218: l'archivio dei vuoti ") +
                                    win::displayPath(PercorsoDbVuoti()) +
                                    QStringLiteral(" è in uso da un altro programma. Non è stato registrato nulla nella "
                                                   "situazione vuoti del cliente 000101 (vuoti del documento: CASSA presi "
                                                   "10, resi 4).\\nQuando l'altro programma ha terminato, registrarli con "
                                                   "\"Caricamento Situazione Vuoti e Reso Vuoti\" oppure con la "
                                                   "Ricostruzione Saldo Vuoti di \"Stampa/Manutenzione Vuoti\".")))
            << box[0].toStdString();
        const auto vuo = dump(QStringLiteral("posvuotivuo"), QStringLiteral("codvuoto"));
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti in carico")).toInt(), 10);
        EXPECT_EQ(vuo[QStringLiteral("000101/CASSA")].value(QStringLiteral("vuoti resi")).toInt(), 3);
    }
    qunsetenv("CELLARIX_ATTESA_PROVA");
}

}  // namespace
}  // namespace cellarix::velmadoc
