// VELMEXPO run offscreen on a small company through the UI script driver: an export per layout
// written to files compared with reviewed expected files, the marks it leaves in the host records,
// the documents it refuses, and the dealer forms writing the parameter store.
#include "platform/host/RecordManager.h"
#include "platform/win/Windows.h"
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "shared/records/Records.h"
#include "testing/AltroUtente.h"
#include "testing/Programma.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace cellarix::velmexpo {
namespace {

const QString kDati = QStringLiteral(CELLARIX_SOURCE_DIR "/VELMEXPO/tests/data/");

class Programma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
        QFile f(kDati + QStringLiteral("azienda.jsonl"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
        ScriviStringaIni(QStringLiteral("Stampa Bolle Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"),
                         azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
        // The export files are named relative to the program's folder of work, the company's root.
        prima = QDir::currentPath();
        QDir::setCurrent(azienda.root());
        QFile b(kDati + QStringLiteral("VE__BREM.TXT"));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        ASSERT_TRUE(azienda.scriviFile(store(), QString::fromUtf8(b.readAll()).split(u'\n')));
    }
    void TearDown() override { QDir::setCurrent(prima); }

    QString store() const { return azienda.cartellaArchivi() + QStringLiteral("/VE__BREM.TXT"); }

    testing::EsitoProgramma esegui(const QStringList& script)
    {
        auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda, script);
        EXPECT_FALSE(testing::CorsaMancata(e)) << e.errori.toStdString();
        return e;
    }

    // An export of dealer with the script's selections, closing the program after it.
    testing::EsitoProgramma esporta(const QString& dealer, const QStringList& selezioni)
    {
        auto e = esegui(QStringList{QStringLiteral("select F_BREM ") + dealer, QStringLiteral("set Da_Num_Doc 1"),
                                    QStringLiteral("set A_Num_Doc 999999")}
                        << selezioni << QStringLiteral("click CmdOK") << QStringLiteral("close"));
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        return e;
    }

    QString file(const QString& nome) const
    {
        QFile f(QDir(azienda.root()).filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return cp1252::decode(f.readAll());
    }

    QList<QJsonObject> dump(int numero)
    {
        QString errore;
        auto r = testing::DumpFile(QStringLiteral(CELLARIX_BIN_DIR "/vastro-data"), azienda, numero, &errore);
        EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
        return r;
    }

    // Number of each header of a host file (16, 17) with its export mark.
    QStringList marcati(int numero)
    {
        QStringList m;
        const QString campo = numero == 17 ? QStringLiteral("EsportataFat") : QStringLiteral("EsportataBol");
        const QString num = numero == 17 ? QStringLiteral("NumFat") : QStringLiteral("NumBol");
        for (const QJsonObject& o : dump(numero))
            if (o.value(campo).toString() == QLatin1String("1"))
                m << o.value(num).toString().trimmed();
        return m;
    }

    testing::TempCompany azienda;
    QString prima;
};

QString atteso(const char* nome)
{
    QFile f(kDati + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QString testo = QString::fromUtf8(f.readAll());
    testo.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return testo;
}

QString box(const QString& testo, const QString& icona = QStringLiteral("information"))
{
    QString t = testo;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    return QStringLiteral("BOX\tTrasferimento documenti \t") + icona + QStringLiteral("\tOK\t") + t;
}

TEST_F(Programma, Layout00InvoicesOfThePointsOfSaleMarkedOnceAndAppendedOnRequest)
{
    const QStringList selezioni = {QStringLiteral("set Nome_File brem.txt"), QStringLiteral("check Tipo_Fatt_1 1"),
                                   QStringLiteral("check Tipo_Fatt_3 1")};
    auto e = esporta(QStringLiteral("BREM"), selezioni);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000004"),
                                         QStringLiteral("000005")}));
    EXPECT_EQ(e.log.join(u'\n'), QStringList({QStringLiteral("BEEP"),
                                              box(QStringLiteral("Non ci sono righe bolle da esportare sul doc. n. 000005")),
                                              QStringLiteral("BEEP"),
                                              box(QStringLiteral("Elaborazione terminata. Sono stati Esportati n.  4  Documenti\r\n"
                                                                 "- Totale bolle esportate: 1\r\n- Totale righe bolle esportate: 5\r\n")),
                                              QStringLiteral("BEEP"), box(QStringLiteral("Elaborazione terminata"))})
                                     .join(u'\n'));

    // Again without "Esporta Doc. già esportati": nothing left; the answer No keeps the file.
    e = esporta(QStringLiteral("BREM"), QStringList{QStringLiteral("answer No")} << selezioni);
    ASSERT_GE(e.log.size(), 3);
    EXPECT_EQ(e.log[2], box(QStringLiteral("Non ci sono documenti che soddisfano le selezioni programmate")));
    EXPECT_EQ(file(QStringLiteral("brem.txt")), atteso("brem-00.txt"));

    // With it, and No again: the documents are appended after the first run's.
    e = esporta(QStringLiteral("BREM"), QStringList{QStringLiteral("answer No")} << selezioni << QStringLiteral("check RiEsporta 1"));
    EXPECT_EQ(file(QStringLiteral("brem.txt")), atteso("brem-00.txt") + atteso("brem-00.txt"));
    EXPECT_TRUE(e.log.join(u'\n').contains(QStringLiteral("(di cui n.  4 già esportati con precedente elaborazione)")));
}

// The same three exports in one sitting do what they do each after a start of its own: the marks
// the first stored are read again by the second, which finds nothing left; the third exports again
// and appends.
TEST_F(Programma, Layout00ExportsInOneSittingDoWhatTheyDoEachAfterAStart)
{
    const QStringList esporta = {QStringLiteral("select F_BREM BREM"),  QStringLiteral("set Da_Num_Doc 1"),
                                 QStringLiteral("set A_Num_Doc 999999"), QStringLiteral("set Nome_File brem.txt"),
                                 QStringLiteral("check Tipo_Fatt_1 1"),  QStringLiteral("check Tipo_Fatt_3 1")};
    const auto e = esegui(QStringList(esporta) << QStringLiteral("click CmdOK") << QStringLiteral("answer No") << esporta
                                               << QStringLiteral("click CmdOK") << QStringLiteral("answer No") << esporta
                                               << QStringLiteral("check RiEsporta 1") << QStringLiteral("click CmdOK")
                                               << QStringLiteral("close"));
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(e.log.filter(QStringLiteral("Non ci sono documenti che soddisfano le selezioni programmate")).size(), 1)
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.join(u'\n').contains(QStringLiteral("(di cui n.  4 già esportati con precedente elaborazione)")))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), atteso("brem-00.txt") + atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000004"),
                                         QStringLiteral("000005")}));
}

TEST_F(Programma, Layout03HeadersPerDeliveryNoteAndADocumentWhoseNoteIsMissingLeftOut)
{
    auto e = esporta(QStringLiteral("OLSIT"), {QStringLiteral("set Nome_File olsit.txt"), QStringLiteral("check Tipo_Fatt_2 1")});
    EXPECT_EQ(file(QStringLiteral("olsit.txt")), atteso("olsit-03.txt"));
    // The invoice whose note 88 is missing is named, not counted, not marked, and none of its lines stay.
    EXPECT_EQ(marcati(17), (QStringList{QStringLiteral("000010"), QStringLiteral("000012")}));
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("La bolla n.    88 non è presente in archivio, impossibile proseguire"))))
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Elaborazione terminata. Sono stati Esportati n.  2  Documenti\r\n"
                                                  "- Totale bolle esportate: 1\r\n- Totale righe bolle esportate: 3\r\n"
                                                  "- Documenti non esportati: n. 000011\r\n"))))
        << e.log.join(u'\n').toStdString();
}

TEST_F(Programma, Layout05EdiRecordsWithTheInvoiceTotals)
{
    esporta(QStringLiteral("CALV"), {QStringLiteral("set Nome_File calv.txt"), QStringLiteral("check Tipo_Fatt_2 1"),
                                     QStringLiteral("set Da_Num_Doc 10"), QStringLiteral("set A_Num_Doc 10")});
    EXPECT_EQ(file(QStringLiteral("calv.txt")), atteso("calv-05.txt"));
}

TEST_F(Programma, DeliveryNotesInLayouts01And04And02)
{
    esporta(QStringLiteral("PDV"), {QStringLiteral("set Nome_File pdv.txt")});
    EXPECT_EQ(file(QStringLiteral("pdv.txt")), atteso("pdv-01.txt"));
    EXPECT_EQ(marcati(16), (QStringList{QStringLiteral("501"), QStringLiteral("502")}));
    esporta(QStringLiteral("QUEL"), {QStringLiteral("set Nome_File quel.txt"), QStringLiteral("check RiEsporta 1")});
    EXPECT_EQ(file(QStringLiteral("quel.txt")), atteso("quel-04.txt"));
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    // The first article has no customer code: Yes goes on with the own code.
    esporta(QStringLiteral("PELM"), {QStringLiteral("check RiEsporta 1"), QStringLiteral("set TDataF 31/12/2026"),
                                     QStringLiteral("answer Yes")});
    EXPECT_EQ(file(QStringLiteral("exp/BL00PELM")), atteso("pelm-02.txt"));
}

TEST_F(Programma, Layout06InvoicesAndCommissionsOfTheZone)
{
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    esporta(QStringLiteral("TIRV"), {QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("check Tipo_Fatt_3 1"),
                                     QStringLiteral("check Contrassegna 0")});
    EXPECT_EQ(file(QStringLiteral("exp/T_FATTUR.TXT")), atteso("tirv-t.txt"));
    EXPECT_EQ(file(QStringLiteral("exp/R_FATTUR.TXT")), atteso("tirv-r.txt"));
    EXPECT_TRUE(marcati(17).isEmpty());
    auto e = esporta(QStringLiteral("TIRV"), {QStringLiteral("option Fat_Pro 1")});
    EXPECT_EQ(file(QStringLiteral("exp/PROVVI.TXT")), atteso("tirv-provvi.txt"));
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Elaborazione terminata. Sono stati Esportate n.  1 Provvigioni\r\n"))))
        << e.log.join(u'\n').toStdString();
    QStringList marcate;
    for (const QJsonObject& o : dump(13))
        if (o.value(QStringLiteral("Marcature")).toString().startsWith(u'1'))
            marcate << o.value(QStringLiteral("NumDocProvv")).toString() + u'/' + o.value(QStringLiteral("RigaProvv")).toString();
    EXPECT_EQ(marcate, (QStringList{QStringLiteral("000001/01"), QStringLiteral("000001/03")}));
}

// Changes the first record of a host file that chi picks, through the record manager.
bool cambia(int16_t file, const rec::RecordType& tipo, const std::function<bool(rec::Record&)>& chi)
{
    constexpr qintptr h = 6161;
    if (host::VBInit(h) != 1 || host::AperturaFile(h, file, 2) < 0)
        return false;
    rec::Record r(tipo);
    bool cambiato = false;
    for (host::LetturaFirstRec32(h, file, 1, r.image(), QString(), 0, 0); host::SpGetErcode() == host::ErcodeFatto;
         host::LetturaNextRec32(h, file, r.image(), 1, QString(), 0, 0)) {
        if (chi(r)) {
            cambiato = host::RiscritturaRec32(h, file, r.image()) > 0;
            break;
        }
    }
    host::VBEnd(h);
    return cambiato;
}

// An invoice total that is no number is never written as "INF" or "NAN": the export is refused
// whole, naming the invoice and the field, and nothing is written or marked.
TEST_F(Programma, AnInvoiceTotalThatIsNoNumberRefusesTheExport)
{
    namespace F = rec::RecTFattu;
    for (const double valore : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        ASSERT_TRUE(cambia(17, F::type, [&](rec::Record& r) {
            if (r.get(F::NumFat) != QLatin1String("000001"))
                return false;
            r.set(F::TotaleC, valore);
            return true;
        }));
        ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
        const auto e = esporta(QStringLiteral("TIRV"), {QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("check Tipo_Fatt_3 1"),
                                                        QStringLiteral("option dstampa 2")});
        EXPECT_TRUE(e.log.contains(box(QStringLiteral("L'export non è stato eseguito: per la fattura n. 000001 il campo "
                                                      "\"TotaleC\" non contiene un numero. Nessun documento è stato "
                                                      "contrassegnato e i file di export sono rimasti invariati."),
                                       QStringLiteral("exclamation"))))
            << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.log.filter(QStringLiteral("Esportati")), QStringList()) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(file(QStringLiteral("exp/T_FATTUR.TXT")), QStringLiteral("<missing>"));
        EXPECT_TRUE(marcati(17).isEmpty());
    }
}

// A payment description of NULs is written as the blanks of its field, never as NUL bytes.
TEST_F(Programma, NulBytesOfATextAreWrittenAsBlanks)
{
    namespace P = rec::RecTPagame;
    ASSERT_TRUE(cambia(55, P::type, [](rec::Record& r) {
        if (r.get(P::CodPagamento).trimmed() != QLatin1String("R30"))
            return false;
        r.setBytes(P::DescrPagamento, QByteArray(30, '\0'));
        return true;
    }));
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    esporta(QStringLiteral("TIRV"), {QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("check Tipo_Fatt_3 1"),
                                     QStringLiteral("check Contrassegna 0")});
    EXPECT_EQ(file(QStringLiteral("exp/T_FATTUR.TXT")),
              atteso("tirv-t.txt").replace(QStringLiteral("Rimessa diretta 30 gg         "), QString(30, u' ')));
}

TEST_F(Programma, RefusalsOfTheOkButton)
{
    const struct {
        QStringList script;
        QString testo;
    } casi[] = {
        {{QStringLiteral("select F_BREM PELM"), QStringLiteral("click CmdOK")}, QStringLiteral("Occorre indicare la data finale.")},
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Nome_File "), QStringLiteral("click CmdOK")},
         QStringLiteral("Occorre indicare il nome del file da generare.")},
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("click CmdOK")},
         QStringLiteral("Inserire il numero del primo documento da trattare.")},
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("set TData 31/02/2026"), QStringLiteral("set Da_Num_Doc 1"),
          QStringLiteral("set A_Num_Doc 9"), QStringLiteral("click CmdOK")},
         QStringLiteral("Data non valida.")},
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Da_Num_Doc 11"), QStringLiteral("set A_Num_Doc 10"),
          QStringLiteral("click CmdOK")},
         QStringLiteral("Il numero finale deve essere maggiore dell'iniziale")},
        {{QStringLiteral("select F_BREM CONS"), QStringLiteral("set Da_Num_Doc 1"), QStringLiteral("set A_Num_Doc 9"),
          QStringLiteral("click CmdOK")},
         QStringLiteral("Il file exp\\consorzio.txt non esiste. Impossibile Proseguire.")},
        // A path the file cannot take is named with the reason.
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Nome_File nessuna/brem.txt"), QStringLiteral("set Da_Num_Doc 1"),
          QStringLiteral("set A_Num_Doc 9"), QStringLiteral("click CmdOK")},
         QStringLiteral("Impossibile scrivere il file nessuna/brem.txt: la cartella non esiste. Il percorso indicato non è corretto. "
                        "Impossibile proseguire.")},
        {{QStringLiteral("select F_BREM PDV"), QStringLiteral("set Nome_File F01.TXT"), QStringLiteral("set Da_Num_Doc 1"),
          QStringLiteral("set A_Num_Doc 9"), QStringLiteral("click CmdOK")},
         QStringLiteral("Impossibile scrivere il file F01.TXT: al suo posto c'è una cartella. Il percorso indicato non è corretto. "
                        "Impossibile proseguire.")},
        {{QStringLiteral("select F_BREM PDV"), QStringLiteral("set Nome_File pdv.txt/F01.TXT"), QStringLiteral("set Da_Num_Doc 1"),
          QStringLiteral("set A_Num_Doc 9"), QStringLiteral("click CmdOK")},
         QStringLiteral("Impossibile scrivere il file pdv.txt/F01.TXT: una parte del percorso è un file e non una cartella. Il "
                        "percorso indicato non è corretto. Impossibile proseguire.")},
        // 31 characters: never cut to the first 30 and written under that name.
        {{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Nome_File esportazione-brem-gennaio-1.txt"),
          QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("set Da_Num_Doc 1"), QStringLiteral("set A_Num_Doc 9"),
          QStringLiteral("click CmdOK")},
         QStringLiteral("Il nome del file non può superare i 30 caratteri.")},
    };
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("F01.TXT")));
    QFile pdv(QDir(azienda.root()).filePath(QStringLiteral("pdv.txt")));
    ASSERT_TRUE(pdv.open(QIODevice::WriteOnly));
    pdv.close();
    for (const auto& c : casi) {
        const auto e = esegui(QStringList(c.script) << QStringLiteral("close"));
        EXPECT_TRUE(e.log.contains(box(c.testo))) << c.testo.toStdString() << "\n" << e.log.join(u'\n').toStdString();
    }
    EXPECT_TRUE(marcati(17).isEmpty());
    EXPECT_EQ(QDir(azienda.root()).entryList({QStringLiteral("esportazione*")}, QDir::Files), QStringList());
}

// A destination stored without its folder (a damaged parameter) is refused by its name before anything
// is written; only a name the user types goes to the folder the program works in.
TEST_F(Programma, AStoredDestinationWithoutItsFolderIsRefused)
{
    const struct {
        const char* dealer;
        const char* valore;
        QStringList selezioni;
        const char* destinazione;
    } casi[] = {
        {"BREM", "NaN", {QStringLiteral("check Tipo_Fatt_1 1")}, "NaN"},
        {"TIRV", "-1", {}, "-1T_FATTUR.TXT"},
        {"PELM", "2147483648", {QStringLiteral("set TDataF 31/12/2026")}, "2147483648BL00PELM"},
        {"PELM", "", {QStringLiteral("set TDataF 31/12/2026")}, "BL00PELM"},
    };
    // What the folder of work holds besides the run's script and log.
    const auto cartella = [this] {
        QStringList voci = QDir(azienda.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        voci.removeAll(QStringLiteral("script.txt"));
        voci.removeAll(QStringLiteral("ui.log"));
        return voci;
    };
    const QStringList prima = cartella();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore);
        ASSERT_TRUE(ScriviStringaIni(QStringLiteral("GRUPPO CLIENTI DEL FORNITORE ") + QLatin1String(c.dealer),
                                     QStringLiteral("Nome_File_Bolle"), QLatin1String(c.valore), store()));
        const auto e = esporta(QLatin1String(c.dealer), c.selezioni);
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"),
                                      box(QStringLiteral("La destinazione ") + QLatin1String(c.destinazione) +
                                          QStringLiteral(" indicata nei parametri del concessionario non comprende la "
                                                         "cartella. Impossibile proseguire."))}))
            << e.log.join(u'\n').toStdString();
        EXPECT_EQ(cartella(), prima);
    }
    EXPECT_TRUE(marcati(17).isEmpty());
    EXPECT_TRUE(marcati(16).isEmpty());
}

// The consortium file swapped for a pipe after the OK button found it is opened without waiting: the
// run tells what stands under the name and writes nothing.
TEST_F(Programma, AConsortiumFileSwappedForAPipeIsToldNotWaitedOn)
{
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    const QString origine = QDir(azienda.root()).filePath(QStringLiteral("exp/consorzio.txt"));
    ASSERT_TRUE(QFile::copy(kDati + QStringLiteral("consorzio.txt"), origine));
    bool tenuto = false;
    const testing::EsitoProgramma e = testing::EseguiProgrammaFermato(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
        {QStringLiteral("select F_BREM CONS"), QStringLiteral("set Da_Num_Doc 1"), QStringLiteral("set A_Num_Doc 999999"),
         QStringLiteral("click CmdOK"), QStringLiteral("close")},
        QStringLiteral("origine:1"),
        [&] {
            QFile::remove(origine);
            ::mkfifo(QFile::encodeName(origine).constData(), 0600);
        },
        &tenuto);
    ASSERT_TRUE(tenuto) << e.log.join(u'\n').toStdString();
    ASSERT_FALSE(testing::CorsaMancata(e)) << "the program did not end: " << e.log.join(u'\n').toStdString();
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Si è verificato l'errore  75 sul file exp/consorzio.txt"
                                                  ": non è un file ordinario: è una pipe. Impossibile proseguire con l'export"))))
        << e.log.join(u'\n').toStdString();
    EXPECT_EQ(QDir(QDir(azienda.root()).filePath(QStringLiteral("exp")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("consorzio.txt")});
}

TEST_F(Programma, Layout07ConsortiumFileToTheHostImportFiles)
{
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    ASSERT_TRUE(QFile::copy(kDati + QStringLiteral("consorzio.txt"), QDir(azienda.root()).filePath(QStringLiteral("exp/consorzio.txt"))));
    // The first line's "C-" quota has no price; the missing customer and the number too wide for its
    // field: Yes skips each line.
    auto e = esporta(QStringLiteral("CONS"), {QStringLiteral("answer OK"), QStringLiteral("answer Yes"), QStringLiteral("answer Yes")});
    EXPECT_EQ(file(QStringLiteral("exp/DDT.tbo")), atteso("cons-tbo.txt"));
    EXPECT_EQ(file(QStringLiteral("exp/DDT.rbo")), atteso("cons-rbo.txt"));
    EXPECT_EQ(e.log.join(u'\n'),
              QStringList({box(QStringLiteral("Attenzione!! L'articolo <C-RvigBI-075> non ha il prezzo sul listino <01>")),
                           QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tDDT n. 7002 - Il Cliente  <999999> non è presente in archivio. "
                                          "Vuoi Proseguire nella Elaborazione ?\\n(Con <Si> si procede con l'esame del DDT successivo)\\n"
                                          "(Con <No> si abbandona il lavoro)\\n"),
                           QStringLiteral("BOX\tAttenzione!\tnone\tYesNo\tDDT n. 000000000000123 - Il valore <000000000000123> supera la "
                                          "larghezza del campo. Vuoi Proseguire nella Elaborazione ?\\n(Con <Si> si procede con l'esame "
                                          "del DDT successivo)\\n(Con <No> si abbandona il lavoro)\\n"),
                           box(QStringLiteral("Attenzione!! L'articolo <C-RvigBI-075> non ha il prezzo sul listino <01>")),
                           QStringLiteral("BEEP"),
                           box(QStringLiteral("Elaborazione terminata. Sono state Generate le scritture per n.< 4> DDT.\r\n")),
                           QStringLiteral("BEEP"), box(QStringLiteral("Elaborazione terminata"))})
                  .join(u'\n'));
}

TEST_F(Programma, DealerFormsWriteTheStore)
{
    // A new dealer of layout 00 with two points of sale, created from the parameters button.
    auto e = esegui({QStringLiteral("click AltriDati"), QStringLiteral("answer Yes"), QStringLiteral("set Cod_For_Brem nuovo"),
                     QStringLiteral("set Descr_For Nuovo cliente"), QStringLiteral("set Tracciato 0"),
                     QStringLiteral("set Nome_File_Generato nuovo.txt"), QStringLiteral("set Cod_Max_Cli_Vastro 0"),
                     QStringLiteral("set Cod_Cli_Vastro_0 101"), QStringLiteral("set Cod_Cli_Brem_0 77"),
                     QStringLiteral("set Rag_Soc_Cli_0 Uno"), QStringLiteral("set Cod_Cli_Vastro_1 0"),
                     QStringLiteral("click CmdOK"), QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QString sez = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE NUOVO");
    const auto leggi = [&](const char* k) { return LeggiStringaIni(QLatin1String(k), QStringLiteral("?"), sez, store()); };
    EXPECT_EQ(leggi("Cod_Fornit_Brem"), QStringLiteral("NUOVO|Nuovo cliente"));
    EXPECT_EQ(leggi("CodiceTracciato"), QStringLiteral("00"));
    EXPECT_EQ(leggi("Nome_File_Bolle"), QStringLiteral("nuovo.txt"));
    EXPECT_EQ(leggi("Rif_BollaVastro"), QStringLiteral("Da D.D.T."));
    EXPECT_EQ(leggi("Cliente_Num_000"), QStringLiteral("000101|00000077|Uno"));
    EXPECT_EQ(leggi("Cliente_Num_001"), QString());
    EXPECT_EQ(leggi("Cliente_Num_100"), QString());

    // The fixed records of a layout-05 dealer keep every field at its width.
    e = esegui({QStringLiteral("click AltriDati"), QStringLiteral("set Cod_For_Brem CALV"), QStringLiteral("key Tracciato Tab"),
                QStringLiteral("click ParRec"), QStringLiteral("set R_NAS_4 Verona"),
                QStringLiteral("check Cod_Neg_Fax_Vastro 0"), QStringLiteral("click CmdOK"), QStringLiteral("click CmdOK"),
                QStringLiteral("close")});
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const auto calv = [&](const char* k) {
        return LeggiStringaIni(QLatin1String(k), QString(), QStringLiteral("GRUPPO CLIENTI DEL FORNITORE CALV"), store());
    };
    const QString nas = QStringLiteral("NAS%1%2%3%4%5").arg(QStringLiteral("IT01234567890"), -17).arg(QStringLiteral("VA"), -3)
                            .arg(QStringLiteral("Cantina Prova S.r.l."), -70).arg(QStringLiteral("Via delle Vigne 1"), -70)
                            .arg(QStringLiteral("Verona"), -35);
    // The profile read drops trailing blanks: the stored line holds them.
    QFile f(store());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral("Record_NAS=") + nas.leftJustified(394) + QStringLiteral("\r\n")));
    EXPECT_EQ(calv("Cod_Neg_Fax"), QStringLiteral("0"));
    EXPECT_EQ(calv("CodiceTracciato"), QStringLiteral("05"));
}

// A stored value longer than its field takes in typing is shown whole and, with nothing typed, OK
// writes it back as stored; the export then refuses the whole stored name it cannot use rather than
// writing to a file named by its first 30 characters.
TEST_F(Programma, TheDealerFormWritesBackStoredValuesLongerThanItsFieldsTake)
{
    const QString lungo = QStringLiteral("esportazione_del_concessionario_brem/brem.txt");
    const struct {
        const char* dealer;
        QList<std::pair<const char*, QString>> chiavi;
    } casi[] = {
        {"BREM", {{"Nome_File_Bolle", lungo}, {"Tutti_Doc_Causa", QStringLiteral("VENX")}}},
        {"PDV", {{"Tutti_Doc_Serie", QStringLiteral("AB")}}},
        {"QUEL", {{"Tutti_Doc_Serie", QStringLiteral("CD")}, {"Nome_File_Bolle", QStringLiteral("quel/") + QString(40, u'q')}}},
        {"TIRV", {{"Separator_Campo", QStringLiteral("||")}, {"UnicoCli_Vastro", QStringLiteral("000600")}}},
        {"CONS", {{"Listino_Quote", QStringLiteral("123")}, {"Alfa_Bolle_Quote", QStringLiteral("QR")}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dealer);
        const QString sezione = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE ") + QLatin1String(c.dealer);
        for (const auto& [chiave, valore] : c.chiavi)
            ASSERT_TRUE(ScriviStringaIni(sezione, QLatin1String(chiave), valore, store()));
        QStringList script{QStringLiteral("click AltriDati"), QStringLiteral("set Cod_For_Brem ") + QLatin1String(c.dealer),
                           QStringLiteral("key Cod_For_Brem Tab"), QStringLiteral("click CmdOK")};
        if (QLatin1String(c.dealer) == QLatin1String("BREM"))
            script << QStringLiteral("select F_BREM BREM") << QStringLiteral("set Da_Num_Doc 1") << QStringLiteral("set A_Num_Doc 999999")
                   << QStringLiteral("check Tipo_Fatt_1 1") << QStringLiteral("click CmdOK");
        const auto e = esegui(script << QStringLiteral("close"));
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        for (const auto& [chiave, valore] : c.chiavi)
            EXPECT_EQ(LeggiStringaIni(QLatin1String(chiave), QString(), sezione, store()), valore) << chiave;
        if (QLatin1String(c.dealer) != QLatin1String("BREM"))
            continue;
        EXPECT_EQ(e.log, (QStringList{QStringLiteral("BEEP"), box(QStringLiteral("Il nome del file non può superare i 30 caratteri."))}))
            << e.log.join(u'\n').toStdString();
        EXPECT_EQ(QDir(azienda.root()).entryList({QStringLiteral("esportazione*")}, QDir::AllEntries), QStringList());
        EXPECT_TRUE(marcati(17).isEmpty());
    }
}

// A run refused once the listing was opened closes it saying that nothing was exported, never that the
// work is done.
TEST_F(Programma, ARefusedExportIsNotToldAsDone)
{
    ASSERT_TRUE(ScriviStringaIni(QStringLiteral("GRUPPO CLIENTI DEL FORNITORE BREM"), QStringLiteral("Nome_File_Bolle"),
                                 QStringLiteral("manca/brem.txt"), store()));
    const auto e = esporta(QStringLiteral("BREM"), {QStringLiteral("check Tipo_Fatt_1 1")});
    const QStringList riquadri = e.log.filter(QStringLiteral("BOX"));
    ASSERT_EQ(riquadri.size(), 2) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(riquadri[0].contains(QStringLiteral("Il percorso indicato non è corretto"))) << riquadri[0].toStdString();
    EXPECT_EQ(riquadri[1], box(QStringLiteral("Elaborazione interrotta: non è stato esportato nulla, nessun documento è "
                                              "stato contrassegnato e i file di export sono rimasti invariati.")));
    EXPECT_TRUE(marcati(17).isEmpty());
}

// The dealer form waits at its box while another workstation changes the dealer: what the user left as
// shown keeps the other's value, as with the two one after the other; a reference left blank is no change
// of the user's, though OK writes it as "Da D.D.T.". A key changed by the user too writes nothing: the
// form says so and shows what is stored, keeps what was typed on the other keys, and the change made
// again over it is written with them.
TEST_F(Programma, TheDealerFormThatWaitedKeepsWhatAnotherWorkstationChanged)
{
    // The fixed records asked for without the customer's code: a box.
    const QStringList apertura = {QStringLiteral("click AltriDati"), QStringLiteral("set Cod_For_Brem CALV"),
                                  QStringLiteral("key Tracciato Tab"), QStringLiteral("set Cod_Max_Cli_Vastro 0"),
                                  QStringLiteral("click ParRec")};
    const QString sezione = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE CALV");
    const auto leggi = [this] {
        QFile f(store());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    };
    const QStringList prima = leggi();
    const auto ripristina = [&] {
        QFile f(store());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(prima.join(QStringLiteral("\r\n")).toLatin1());
    };
    const auto ok = QStringLiteral("click CmdOK");
    const QString file = QStringLiteral("Nome_File_Bolle=altro.txt");
    const struct {
        const char* caso;
        QStringList altro;  // "key=value" of the dealer's section
        QStringList modifiche;
        QStringList ancora;  // after the refusal
        bool rifiutata;
    } casi[] = {
        {"lasciato", {file}, {ok}, {}, false},
        {"cambiato", {file}, {QStringLiteral("set Nome_File_Generato mio.txt"), ok},
         {QStringLiteral("set Nome_File_Generato mio.txt"), ok}, true},
        {"riferimento vuoto", {QStringLiteral("Rif_BollaVastro=Rif. fattura")}, {QStringLiteral("set Causale_Mag XYZ"), ok}, {},
         false},
        // The description only passed through, which pads it: blanks are no change of the user's.
        {"descrizione attraversata", {QStringLiteral("Cod_Fornit_Brem=CALV|Calvedra S.p.A.     ")},
         {QStringLiteral("key Descr_For Tab"), ok}, {}, false},
        {"causale digitata", {file, QStringLiteral("Tutti_Doc_Serie=Z")},
         {QStringLiteral("set Causale_Mag XYZ"), QStringLiteral("set Serie Q"), ok}, {QStringLiteral("set Serie Q"), ok}, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const auto altro = [&] {
            for (const QString& v : c.altro)
                ScriviStringaIni(sezione, v.section(u'=', 0, 0), v.section(u'=', 1), store());
        };
        ripristina();
        altro();
        auto e = esegui(QStringList(apertura) << c.modifiche << QStringLiteral("close"));
        ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
        const QStringList inFila = leggi();

        ripristina();
        bool tenuto = false;
        e = testing::EseguiProgrammaFermato(QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
                                            QStringList(apertura) << c.modifiche << c.ancora << QStringLiteral("close"),
                                            QStringLiteral("finestra:1"), altro, &tenuto);
        ASSERT_TRUE(tenuto);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(leggi(), inFila);
        const QString log = e.log.join(u'\n');
        EXPECT_EQ(log.contains(QStringLiteral("un'altra postazione ha cambiato nel file")), c.rifiutata) << log.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("le altre modifiche fatte qui sono rimaste")), c.rifiutata) << log.toStdString();
    }
}

// Another program rewrites two fixed records while the fixed-records form's save waits for the folder's
// lock: the save compares under that lock, so it is refused rather than written over them; what the other
// stored is shown, the option typed here stays, and the record typed again is saved with it.
TEST_F(Programma, TheFixedRecordsFormComparesUnderTheLockAndKeepsWhatWasTyped)
{
    const QString sezione = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE CALV");
    const auto leggi = [this] {
        QFile f(store());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    };
    const QStringList prima = leggi();
    const auto ripristina = [&] {
        QFile f(store());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(prima.join(QStringLiteral("\r\n")).toLatin1());
    };
    const auto altro = [&] {
        for (const char* k : {"Record_NAS", "Record_BGM"}) {
            const QString v = LeggiStringaIni(QLatin1String(k), QString(), sezione, store());
            ScriviStringaIni(sezione, QLatin1String(k),
                             QString(v).replace(QStringLiteral("Soave"), QStringLiteral("Lazise")).replace(QStringLiteral("ROUTE1"),
                                                                                                          QStringLiteral("ROUTE9")),
                             store());
        }
    };
    const QStringList apertura = {QStringLiteral("click AltriDati"), QStringLiteral("set Cod_For_Brem CALV"),
                                  QStringLiteral("key Tracciato Tab"), QStringLiteral("click ParRec"),
                                  QStringLiteral("set R_NAS_4 Verona"), QStringLiteral("check Cod_Neg_Fax_Vastro 0"),
                                  QStringLiteral("click CmdOK")};
    const QStringList chiudi = {QStringLiteral("click CmdOK"), QStringLiteral("close")};
    altro();
    auto e = esegui(QStringList(apertura) << chiudi);
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    const QStringList inFila = leggi();
    ASSERT_TRUE(inFila.join(u'\n').contains(QStringLiteral("ROUTE9")));

    ripristina();
    std::optional<win::FolderWriteLock> blocco;
    blocco.emplace(store());
    bool tenuto = false;
    e = testing::EseguiProgrammaFermato(QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
                                        QStringList(apertura) << QStringLiteral("set R_NAS_4 Verona")
                                                              << QStringLiteral("click CmdOK") << chiudi,
                                        QStringLiteral("attesa:1"),
                                        [&] {
                                            altro();
                                            blocco.reset();
                                        },
                                        &tenuto);
    blocco.reset();
    ASSERT_TRUE(tenuto);
    EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    EXPECT_EQ(leggi(), inFila);
    const QString log = e.log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("I record fissi NON sono stati registrati: dopo che sono stati letti, un'altra "
                                            "postazione ha cambiato nel file ")) &&
                log.contains(QStringLiteral("[GRUPPO CLIENTI DEL FORNITORE CALV] Record_NAS. Non è stato registrato nulla")))
        << log.toStdString();
}

// The dealer's OK waits for the folder's lock while another workstation writes keys the form did not
// show at its load (the separator of layout 06, the consortium's keys of layout 07, the second points
// of sale's keys): the form, where nothing was typed, leaves them as the other wrote them and says
// nothing. A customer's code is never cut by the narrower field of layout 06.
TEST_F(Programma, TheDealerFormComparesEveryKeyItMayWrite)
{
    const struct {
        const char* caso;
        const char* fornitore;
        QStringList righe;   // after the dealer is chosen, before OK
        QStringList altro;   // "key=value" the other workstation writes meanwhile
        QStringList attese;  // "key=value" stored afterwards
    } casi[] = {
        {"separatore", "CALV", {QStringLiteral("set Tracciato 06"), QStringLiteral("key Tracciato Tab")},
         {QStringLiteral("Separator_Campo=|")},
         {QStringLiteral("CodiceTracciato=06"), QStringLiteral("Separator_Campo=|"), QStringLiteral("UnicoCli_Vastro=000200")}},
        {"consorzio", "CALV", {QStringLiteral("set Tracciato 07"), QStringLiteral("key Tracciato Tab")},
         {QStringLiteral("Listino_Quote=05"), QStringLiteral("Nome_File_Origine=quote.txt")},
         {QStringLiteral("CodiceTracciato=07"), QStringLiteral("Listino_Quote=05"), QStringLiteral("Nome_File_Origine=quote.txt")}},
        {"secondi punti vendita", "BREM",
         {QStringLiteral("key Tracciato Tab"), QStringLiteral("set Sec_cli_Vastro 300"), QStringLiteral("key Sec_cli_Vastro Tab")},
         {QStringLiteral("Cliente_Num_100=000555|00000055|Altro")},
         {QStringLiteral("SeconCli_Vastro=000300"), QStringLiteral("Cliente_Num_100=000555|00000055|Altro"),
          QStringLiteral("Cliente_Num_000=000101|00001234|Negozio Uno")}},
    };
    QFile originale(store());
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray prima = originale.readAll();
    originale.close();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        {
            QFile f(store());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(prima);
        }
        const QString sezione = QStringLiteral("GRUPPO CLIENTI DEL FORNITORE ") + QLatin1String(c.fornitore);
        std::optional<win::FolderWriteLock> blocco;
        blocco.emplace(store());
        bool tenuto = false;
        const auto e = testing::EseguiProgrammaFermato(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
            QStringList{QStringLiteral("click AltriDati"), QStringLiteral("set Cod_For_Brem ") + QLatin1String(c.fornitore)}
                << c.righe << QStringLiteral("click CmdOK") << QStringLiteral("close"),
            QStringLiteral("attesa:1"),
            [&] {
                for (const QString& v : c.altro)
                    ScriviStringaIni(sezione, v.section(u'=', 0, 0), v.section(u'=', 1), store());
                blocco.reset();
            },
            &tenuto);
        blocco.reset();
        ASSERT_TRUE(tenuto);
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
        EXPECT_EQ(e.log, QStringList()) << e.log.join(u'\n').toStdString();
        for (const QString& v : c.attese)
            EXPECT_EQ(LeggiStringaIni(v.section(u'=', 0, 0), QStringLiteral("?"), sezione, store()), v.section(u'=', 1))
                << v.toStdString();
    }
}

TEST_F(Programma, AFileThatCannotBeWrittenLeavesNothingMarked)
{
    // A folder where no file can be made: the run asks again, Cancel ends it with nothing marked.
    auto e = esporta(QStringLiteral("BREM"), {QStringLiteral("set Nome_File /proc/brem.txt"), QStringLiteral("check Tipo_Fatt_1 1"),
                                              QStringLiteral("answer OK"), QStringLiteral("answer OK"),
                                              QStringLiteral("answer Cancel")});
    EXPECT_EQ(e.log.mid(1, 3), (QStringList{box(QStringLiteral("Non ci sono righe bolle da esportare sul doc. n. 000005")),
                                            QStringLiteral("BOX\tTrasferimento documenti \tinformation\tOKCancel\t"
                                                           "Il disco è protetto da scrittura. Rimuovere la protezione"),
                                            QStringLiteral("BOX\tTrasferimento documenti \tinformation\tOKCancel\t"
                                                           "Il disco è protetto da scrittura. Rimuovere la protezione")}))
        << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(marcati(17).isEmpty());
}

// The company's store held by another program past the wait when the run would mark its documents:
// the export is refused as a warning, marks nothing and leaves no file.
TEST_F(Programma, AnExportTheStoreRefusesIsToldAsAWarning)
{
    testing::AltroUtente altro(azienda.cartellaWindows());
    ASSERT_EQ(altro.avvio(), "ready 1");
    ASSERT_EQ(altro.tieniArchivio(), "1 0");
    const auto e = testing::EseguiProgramma(
        QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
        {QStringLiteral("select F_BREM BREM"), QStringLiteral("set Da_Num_Doc 1"), QStringLiteral("set A_Num_Doc 999999"),
         QStringLiteral("set Nome_File brem.txt"), QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("check Tipo_Fatt_3 1"),
         QStringLiteral("click CmdOK"), QStringLiteral("close")},
        {QStringLiteral("CELLARIX_ATTESA_PROVA=300")});
    EXPECT_EQ(altro.lasciaArchivio(), "1 0");
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    const QStringList rifiuto = e.log.filter(QStringLiteral("L'export non è stato registrato: "));
    ASSERT_EQ(rifiuto.size(), 1) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(rifiuto[0].startsWith(QStringLiteral("BOX\tTrasferimento documenti \texclamation\tOK\t")) &&
                rifiuto[0].endsWith(QStringLiteral(". Nessun documento è stato contrassegnato e i file di export sono "
                                                   "rimasti invariati.")))
        << rifiuto[0].toStdString();
    EXPECT_TRUE(marcati(17).isEmpty());
    EXPECT_EQ(file(QStringLiteral("brem.txt")), QStringLiteral("<missing>"));
}

TEST_F(Programma, StartUpWritesItsMenuEntryAndTheLibraryProfileOnce)
{
    const QString vasopen = azienda.cartellaWindows() + QStringLiteral("/VASOPEN.INI");
    for (int volta = 0; volta < 2; ++volta) {
        const auto e = esegui({QStringLiteral("close")});
        EXPECT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString();
    }
    QFile f(vasopen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[AMBIENTE]\r\nCarica Librerie=SI\r\nCarica Librerie 32=SI\r\nInizializza Gestore=SI\r\n"
                                      "Deinizializza Gestore=SI\r\nFiglio di Vastro=NO\r\nEsegui Reset=NO\r\n"));
    QFile ini(azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(ini.readAll());
    EXPECT_EQ(testo.count(QStringLiteral("VoceMenu=Export Documenti di Vendita")), 1);
    EXPECT_TRUE(testo.contains(QStringLiteral("Gruppo=Ruvi")));
}

TEST_F(Programma, Layout00NamesEachArticleCodeItCutsInTheListingAndTheClosingBox)
{
    // Two wines whose codes end alike: the layout keeps the last 6 characters of each.
    QString errore;
    ASSERT_TRUE(azienda.carica(
        R"({"type": "RecTFattu", "RegIvaFat": "1", "NumFat": "000006", "TipoDocFat": "0", "DataFat": 20260127, "CausaleFat": "VEN", "DepDocFat": "000", "ClienteFat": "000101"}
{"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000901", "CodArt": "SOAVECL2020", "DataDocMov": "20260127", "NumDoc": "000006", "DepDocOrig": "101", "DataDocOrig": "20260127", "NumDocOrig": "000006", "SerieDocOrig": "F", "DataDocOrig2": "20260127", "StornoMov": "0", "CodCausale": "VEN", "RigaDocOrig": "000", "DescrMov": "Soave classico", "QtaMov": 6, "ValoreMov": 30, "CodIva": "22"}
{"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000902", "CodArt": "LUGANACL2020", "DataDocMov": "20260127", "NumDoc": "000006", "DepDocOrig": "101", "DataDocOrig": "20260127", "NumDocOrig": "000006", "SerieDocOrig": "F", "DataDocOrig2": "20260127", "StornoMov": "0", "CodCausale": "VEN", "RigaDocOrig": "001", "DescrMov": "Lugana classico", "QtaMov": 6, "ValoreMov": 36, "CodIva": "22"}
{"type": "RecMovmag", "CodDep": "000", "ProgrMov": "000903", "CodArt": "VINO01", "DataDocMov": "20260127", "NumDoc": "000006", "DepDocOrig": "101", "DataDocOrig": "20260127", "NumDocOrig": "000006", "SerieDocOrig": "F", "DataDocOrig2": "20260127", "StornoMov": "0", "CodCausale": "VEN", "RigaDocOrig": "002", "DescrMov": "Vino rosso", "QtaMov": 1, "ValoreMov": 2, "CodIva": "22"}
)",
        &errore))
        << errore.toStdString();
    const auto e = esporta(QStringLiteral("BREM"), {QStringLiteral("set Nome_File brem.txt"), QStringLiteral("set Da_Num_Doc 6"), QStringLiteral("check Tipo_Fatt_1 1"),
                                                    QStringLiteral("option dstampa 0")});
    QStringList codici;
    for (const QString& riga : file(QStringLiteral("brem.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        codici << riga.mid(39, 6);
    EXPECT_EQ(codici, (QStringList{QStringLiteral("CL2020"), QStringLiteral("CL2020"), QStringLiteral("VINO01")}));
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Elaborazione terminata. Sono stati Esportati n.  1  Documenti\r\n"
                                                  "- Totale righe bolle esportate: 3\r\n"
                                                  "- Codici articolo esportati con gli ultimi 6 caratteri: LUGANACL2020 come CL2020, "
                                                  "SOAVECL2020 come CL2020\r\n"))))
        << e.log.join(u'\n').toStdString();
    // In the listing each cut code follows its row; a code that fits is not named.
    const QString stampa = e.stampa.join(u'\n');
    const qsizetype soave = stampa.indexOf(QStringLiteral("Attenzione, il codice articolo SOAVECL2020 è esportato come CL2020"));
    const qsizetype lugana = stampa.indexOf(QStringLiteral("Attenzione, il codice articolo LUGANACL2020 è esportato come CL2020"));
    EXPECT_GT(soave, stampa.indexOf(QStringLiteral("Soave classico")));
    EXPECT_GT(lugana, stampa.indexOf(QStringLiteral("Lugana classico")));
    EXPECT_GT(stampa.indexOf(QStringLiteral("Lugana classico")), soave) << stampa.toStdString();
    EXPECT_EQ(stampa.count(QStringLiteral("il codice articolo")), 2) << stampa.toStdString();
}

TEST_F(Programma, Layout07WithAPeriodReadsAFileWhoseLastLineEndsWithCrLf)
{
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("exp")));
    ASSERT_TRUE(QFile::copy(kDati + QStringLiteral("consorzio.txt"), QDir(azienda.root()).filePath(QStringLiteral("exp/consorzio.txt"))));
    auto e = esporta(QStringLiteral("CONS"), {QStringLiteral("set TData 01/03/2026"), QStringLiteral("set TDataF 31/03/2026"),
                                              QStringLiteral("answer OK"), QStringLiteral("answer Yes"), QStringLiteral("answer Yes")});
    EXPECT_EQ(file(QStringLiteral("exp/DDT.tbo")), atteso("cons-tbo.txt"));
    EXPECT_EQ(file(QStringLiteral("exp/DDT.rbo")), atteso("cons-rbo.txt"));
    EXPECT_TRUE(e.log.filter(QStringLiteral("Genera_File_Consorzio")).isEmpty()) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.log.contains(box(QStringLiteral("Elaborazione terminata. Sono state Generate le scritture per n.< 4> DDT.\r\n"))))
        << e.log.join(u'\n').toStdString();
}

// An export killed at a moment of its close, then the next start and a new export of the same
// selections: each document ends up once in the file and marked, whatever the moment.
struct Interruzione {
    const char* punto;
    bool registrata;  // the marks' transaction had committed
};

QByteArray contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DopoUnKill : public Programma {
protected:
    const QString prima = QStringLiteral("riga di un export precedente\r\n");
    const QStringList selezioni = {QStringLiteral("answer No"), QStringLiteral("set Nome_File brem.txt"),
                                   QStringLiteral("check Tipo_Fatt_1 1"), QStringLiteral("check Tipo_Fatt_3 1")};
    const QStringList tutte = {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000004"), QStringLiteral("000005")};

    void scriviBrem(const QString& testo)
    {
        QFile f(QDir(azienda.root()).filePath(QStringLiteral("brem.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo.toLatin1());
    }

    // Killed at the point: true when the program did die there.
    bool uccidi(const char* punto) { return uccidi(punto, selezioni); }
    bool uccidi(const char* punto, const QStringList& scelte)
    {
        const auto e = testing::EseguiProgramma(
            QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda,
            QStringList{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Da_Num_Doc 1"), QStringLiteral("set A_Num_Doc 999999")}
                << scelte << QStringLiteral("click CmdOK") << QStringLiteral("close"),
            {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(punto)});
        return e.stato == -1 && !testing::CorsaMancata(e);
    }

    // A start killed at the point while it completes what a killed run left.
    bool uccidiAvvio(const char* punto)
    {
        const auto e = testing::EseguiProgramma(QStringLiteral(CELLARIX_BIN_DIR "/VELMEXPO"), azienda, {QStringLiteral("close")},
                                                {QStringLiteral("CELLARIX_ARRESTO_PROVA=") + QLatin1String(punto)});
        return e.stato == -1 && !testing::CorsaMancata(e);
    }

    // The one file of the kind a killed run left: its journal, or the new file beside brem.txt.
    QString lasciato(bool giornale) const
    {
        const QDir d(giornale ? azienda.cartellaArchivi() : azienda.root());
        const QStringList f = d.entryList({giornale ? QStringLiteral("VELMEXPO.*.giornale") : QStringLiteral("brem.txt.*")}, QDir::Files);
        EXPECT_EQ(f.size(), 1) << f.join(u' ').toStdString();
        return f.isEmpty() ? QString() : d.filePath(f.front());
    }

    // What a start says of a confirmed run it could not place and undid.
    QString annullato(const QString& perche) const
    {
        QStringList documenti;
        for (const QString& n : tutte)
            documenti << QStringLiteral("fattura n. ") + n;
        return box(QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + perche +
                   QStringLiteral(". I documenti ") + documenti.join(QStringLiteral(", ")) +
                   QStringLiteral(" non sono più contrassegnati come esportati: il prossimo export li comprenderà. Il file ") +
                   QDir(azienda.root()).filePath(QStringLiteral("brem.txt")) + QStringLiteral(" è rimasto invariato."),
                   QStringLiteral("exclamation"));
    }

    // The start after the loss tells it once, takes back every mark and places nothing.
    void annullatoUnaVolta(const QString& perche)
    {
        const auto avvio = esegui({QStringLiteral("close")});
        EXPECT_EQ(avvio.log, QStringList{annullato(perche)}) << avvio.log.join(u'\n').toStdString();
        EXPECT_EQ(marcati(17), QStringList());
        EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
        EXPECT_EQ(lasciati(), QStringList());
        EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
    }

    // Every document exported once by a new export, and no later start speaks of the run.
    void esportatiUnaVolta()
    {
        esporta(QStringLiteral("BREM"), selezioni);
        EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + atteso("brem-00.txt"));
        EXPECT_EQ(marcati(17), tutte);
        EXPECT_EQ(lasciati(), QStringList());
        EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
    }

    QString detto(bool registrata) const
    {
        const QString nome = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
        return registrata ? box(QStringLiteral("Un export interrotto era stato registrato ma il file ") + nome +
                                QStringLiteral(" non era stato aggiornato: è stato completato."))
                          : box(QStringLiteral("Un export interrotto non era stato registrato: nessun documento è stato "
                                               "contrassegnato e il file ") +
                                nome + QStringLiteral(" è rimasto invariato."));
    }

    // What a start says of a run it leaves as it was (or, with rimosso, whose journal and note it
    // removed as rimosso says), every document of the run still marked.
    // conservato: the prepared file kept beside, as the message names it.
    QString comEra(const QString& perche, const QString& giornale, const QString& rimosso = {}, const QString& conservato = {}) const
    {
        return box(QStringLiteral("Un export interrotto non può essere completato né annullato: ") + perche + QStringLiteral(". ") +
                   (rimosso.isEmpty() ? QStringLiteral("Il giornale ") + giornale + QStringLiteral(", i contrassegni dei documenti e i file di export sono stati lasciati come erano.")
                                      : rimosso + QStringLiteral("; i contrassegni dei documenti e i file di export sono stati lasciati come erano.")) +
                   (conservato.isEmpty() ? QString()
                                         : QStringLiteral(" Le righe che l'export aveva preparato per ") +
                                               QDir(azienda.root()).filePath(QStringLiteral("brem.txt")) +
                                               QStringLiteral(" sono conservate nel file ") + conservato + u'.') +
                   QStringLiteral(" I documenti fattura n. 000001, fattura n. 000002, fattura n. 000004, fattura n. 000005 sono "
                                  "contrassegnati come esportati: se mancano nel file di export, esportarli di nuovo con "
                                  "\"Esporta Doc. già esportati\"."),
                   QStringLiteral("exclamation"));
    }

    // Nothing of the run is left beside the file or in the archive folder.
    QStringList lasciati() const
    {
        return QDir(azienda.root()).entryList({QStringLiteral("brem.txt.*")}, QDir::Files) +
               QDir(azienda.cartellaArchivi()).entryList({QStringLiteral("VELMEXPO.*.*")}, QDir::Files);
    }
};

class ExportInterrotto : public DopoUnKill, public ::testing::WithParamInterface<Interruzione> {};

TEST_P(ExportInterrotto, IsCompletedOrDroppedByTheNextStartAndNeverDoubled)
{
    const Interruzione& c = GetParam();
    scriviBrem(prima);
    ASSERT_TRUE(uccidi(c.punto));
    EXPECT_EQ(marcati(17), c.registrata ? tutte : QStringList());
    if (QLatin1String(c.punto) != QLatin1String("sostituzione:1")) {
        EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
    }

    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{detto(c.registrata)}) << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + (c.registrata ? atteso("brem-00.txt") : QString()));
    EXPECT_EQ(lasciati(), QStringList());

    esporta(QStringLiteral("BREM"), selezioni);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(lasciati(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Momenti, ExportInterrotto,
                         ::testing::Values(Interruzione{"marca:2", false}, Interruzione{"giornale:1", false},
                                           Interruzione{"conferma:1", true}, Interruzione{"applica:1", true},
                                           Interruzione{"sostituzione:1", true}),
                         [](const auto& i) {
                             QString n = QString::fromLatin1(i.param.punto);
                             n.remove(u':');
                             return n.toStdString();
                         });

TEST_F(ExportInterrotto, ACompletionAddsTheRunsLinesToWhatTheFileHoldsNow)
{
    // Between the kill and the next start the file was handed over and begun anew.
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    scriviBrem(QStringLiteral("dopo\r\n"));
    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{detto(true)}) << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), QStringLiteral("dopo\r\n") + atteso("brem-00.txt"));
    EXPECT_EQ(lasciati(), QStringList());
}

TEST_F(ExportInterrotto, ACompletionStoppedOnceItChoseTheFileStillKeepsWhatWasWrittenSince)
{
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    ASSERT_TRUE(uccidiAvvio("applica:1"));
    scriviBrem(prima + QStringLiteral("dopo\r\n"));
    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{detto(true)}) << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + QStringLiteral("dopo\r\n") + atteso("brem-00.txt"));
    EXPECT_EQ(lasciati(), QStringList());
}

// A confirmed run whose journal or new file is lost: the next start undoes its marks from what the
// store keeps, says which documents and file, and the next export takes them again.
struct Perdita {
    const char* nome;
    // Spoils what the killed run left; returns why the start cannot complete it.
    QString (*guasta)(const QString& giornale, const QString& preparato);
};

QString tronca(const QString& giornale, qint64 n)
{
    QFile f(giornale);
    EXPECT_TRUE(f.resize(n));
    return QStringLiteral("il suo giornale ") + giornale + QStringLiteral(" è illeggibile");
}

void PrintTo(const Perdita& p, std::ostream* os)
{
    *os << p.nome;
}

const Perdita kPerdite[] = {
    {"GiornaleVuoto", [](const QString& g, const QString&) { return tronca(g, 0); }},
    {"GiornaleDimezzato", [](const QString& g, const QString&) { return tronca(g, QFileInfo(g).size() / 2); }},
    {"GiornaleIlleggibile",
     [](const QString& g, const QString&) {
         QFile f(g);
         const qint64 n = f.size();
         EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(n, '\x7f'));
         return QStringLiteral("il suo giornale ") + g + QStringLiteral(" è illeggibile");
     }},
    {"GiornaleCancellato",
     [](const QString& g, const QString&) {
         EXPECT_TRUE(QFile::remove(g));
         return QStringLiteral("il suo giornale non è stato trovato");
     }},
    {"FilePreparatoSparito",
     [](const QString&, const QString& p) {
         EXPECT_TRUE(QFile::remove(p));
         return QStringLiteral("il file preparato ") + p + QStringLiteral(" per ") + p.left(p.indexOf(QStringLiteral("brem.txt")) + 8) +
                QStringLiteral(" non esiste più");
     }},
};

class ExportPerso : public DopoUnKill {};

class ExportPersoParam : public DopoUnKill, public ::testing::WithParamInterface<Perdita> {};

TEST_P(ExportPersoParam, IsUndoneFromTheStoreNamingItsDocumentsAndExportedAgain)
{
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    ASSERT_EQ(marcati(17), tutte);
    annullatoUnaVolta(GetParam().guasta(lasciato(true), lasciato(false)));
    esportatiUnaVolta();
}

INSTANTIATE_TEST_SUITE_P(Perdite, ExportPersoParam, ::testing::ValuesIn(kPerdite),
                         [](const auto& i) { return std::string(i.param.nome); });

// The start that completes a run is killed at each of its steps: the start after it applies the
// run once, and tells it once.
class AvvioInterrotto : public DopoUnKill, public ::testing::WithParamInterface<const char*> {};

TEST_P(AvvioInterrotto, TheNextStartAppliesTheRunOnce)
{
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    ASSERT_TRUE(uccidiAvvio(GetParam()));
    const QString lasciatoDalKill = file(QStringLiteral("brem.txt"));
    EXPECT_TRUE(lasciatoDalKill == prima || lasciatoDalKill == prima + atteso("brem-00.txt"));

    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{detto(true)}) << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(lasciati(), QStringList());
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Passi, AvvioInterrotto, ::testing::Values("applica:1", "sostituzione:1", "dimenticata:1"),
                         [](const auto& i) {
                             QString n = QString::fromLatin1(i.param);
                             n.remove(u':');
                             return n.toStdString();
                         });

// The start that undoes a run is killed once its undoing is committed: the next start takes back
// nothing more and tells what was done.
TEST_F(ExportPerso, AStartKilledAfterUndoingLeavesTheMessageToTheNextOne)
{
    for (const bool cancellato : {false, true}) {
        SCOPED_TRACE(cancellato ? "giornale cancellato" : "giornale illeggibile");
        scriviBrem(prima);
        ASSERT_TRUE(uccidi("conferma:1"));
        const QString perche = (cancellato ? kPerdite[3] : kPerdite[0]).guasta(lasciato(true), lasciato(false));
        ASSERT_TRUE(uccidiAvvio("annullata:1"));
        EXPECT_EQ(marcati(17), QStringList());
        annullatoUnaVolta(perche);
    }
    esportatiUnaVolta();
}

// A run whose journal is lost while the store keeps its note, and whose prepared file is gone too:
// its lines may be in the file already, so its marks stay; it is told once and its note goes.
TEST_F(ExportPerso, WithItsPreparedFileGoneTooKeepsItsMarks)
{
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    const QString preparato = lasciato(false);
    ASSERT_TRUE(QFile::remove(lasciato(true)));
    ASSERT_TRUE(QFile::remove(preparato));
    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{comEra(QStringLiteral("il suo giornale non è stato trovato e il file preparato ") + preparato +
                                                  QStringLiteral(" per ") + brem +
                                                  QStringLiteral(" non esiste più: le sue righe possono essere già nel file ") + brem,
                                              QString(), QStringLiteral("I dati dell'azienda che lo descrivevano sono stati rimossi"))})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
}

// The messages name what they speak of: a file never made is not "left as it was", and a replaced
// file that the user wrote into after the kill is said to be overwritten.
TEST_F(ExportPerso, TheMessagesSayWhatBecameOfEachFile)
{
    const QString nome = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    ASSERT_TRUE(uccidi("giornale:1", selezioni.mid(1)));
    auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{box(QStringLiteral("Un export interrotto non era stato registrato: nessun documento è stato "
                                                        "contrassegnato e il file ") +
                                         nome + QStringLiteral(" non è stato creato."))})
        << avvio.log.join(u'\n').toStdString();

    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1", QStringList{QStringLiteral("answer Yes")} + selezioni.mid(1)));
    scriviBrem(QStringLiteral("scritto dopo\r\n"));
    avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{box(QStringLiteral("Un export interrotto era stato registrato ma il file ") + nome +
                                         QStringLiteral(" non era stato aggiornato: è stato completato. Il file ") + nome +
                                         QStringLiteral(" era stato modificato dopo l'interruzione: quanto vi era stato scritto è "
                                                        "stato sostituito dal file dell'export."))})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), tutte);
}

// A journal or a store's note spoilt after a kill, as the next start finds them.
QByteArray codificato(const QString& percorso)
{
    return percorso.toUtf8().toPercentEncoding();
}

void riscrivi(const QString& file, const QByteArray& da, const QByteArray& a)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray testo = f.readAll();
    ASSERT_EQ(testo.count(da), 1) << da.constData();
    testo.replace(da, a);
    ASSERT_TRUE(f.resize(0));
    ASSERT_EQ(f.write(testo), testo.size());
}

// The destination a journal's line names, the last field or not.
void cambiaDestinazione(const QString& giornale, const QString& da, const QString& a)
{
    QFile f(giornale);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const char dopo = f.readAll().contains('\t' + codificato(da) + '\t') ? '\t' : '\n';
    f.close();
    riscrivi(giornale, '\t' + codificato(da) + dopo, '\t' + codificato(a) + dopo);
}

bool dimenticaNote()
{
    constexpr qintptr h = 6162;
    if (host::VBInit(h) != 1)
        return false;
    const QStringList note = host::ConfermeCon(h, QStringLiteral("VELMEXPO.corsa."));
    bool fatto = note.size() == 1 && host::IniziaTransazione(h) && host::DimenticaConferma(h, note.front()) &&
                 host::ConfermaTransazione(h);
    host::VBEnd(h);
    return fatto;
}

// A journal that names a file that is not one of its run's: the start deletes, replaces or moves
// neither that file nor anything of the run, and says which journal it left.
struct Estraneo {
    const char* punto;
    bool destinazione;  // the destination changed, else the new file
};

class GiornaleEstraneo : public DopoUnKill, public ::testing::WithParamInterface<Estraneo> {};

TEST_P(GiornaleEstraneo, IsLeftAsItIsAndTold)
{
    const Estraneo& c = GetParam();
    ASSERT_TRUE(QDir(azienda.root()).mkpath(QStringLiteral("altrove")));
    const QString vittima = QDir(azienda.root()).filePath(QStringLiteral("altrove/vittima.txt"));
    {
        QFile v(vittima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("della vittima\r\n");
    }
    scriviBrem(prima);
    ASSERT_TRUE(uccidi(c.punto));
    const QStringList segnati = marcati(17);
    const QString giornale = lasciato(true);
    const QString preparato = lasciato(false);
    if (c.destinazione)
        cambiaDestinazione(giornale, QDir(azienda.root()).filePath(QStringLiteral("brem.txt")), vittima);
    else
        riscrivi(giornale, "F\t1\tA\t" + codificato(preparato), "F\t1\tA\t" + codificato(vittima));

    for (int volta = 0; volta < 2; ++volta) {
        const auto avvio = esegui({QStringLiteral("close")});
        ASSERT_EQ(avvio.log.size(), 1) << avvio.log.join(u'\n').toStdString();
        EXPECT_TRUE(avvio.log.front().contains(QStringLiteral("non può essere completato né annullato: il suo giornale ") + giornale +
                                               QStringLiteral(" nomina il file ") + vittima +
                                               QStringLiteral(", che non è un file dell'export.")))
            << avvio.log.front().toStdString();
        QFile v(vittima);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), QByteArray("della vittima\r\n"));
        EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
        EXPECT_TRUE(QFileInfo::exists(giornale));
        EXPECT_TRUE(QFileInfo::exists(preparato));
        EXPECT_EQ(marcati(17), segnati);
    }
}

INSTANTIATE_TEST_SUITE_P(Momenti, GiornaleEstraneo,
                         ::testing::Values(Estraneo{"giornale:1", false}, Estraneo{"conferma:1", true}, Estraneo{"applica:1", false}),
                         [](const auto& i) {
                             QString n = QString::fromLatin1(i.param.punto) + QLatin1String(i.param.destinazione ? "Destinazione" : "Nuovo");
                             n.remove(u':');
                             return n.toStdString();
                         });

// A confirmed run whose journal or note is spoilt is never said complete or never made: a journal
// that names another file is left and told with the documents it left marked; otherwise the marks
// are taken back and the next export takes the documents again.
struct Guasto {
    const char* nome;
    const char* punto;
    // Spoils what the killed run left; returns the file the journal now names, or "" when it names
    // only the run's own.
    QString (*guasta)(const QString& giornale, const QString& preparato, const QString& brem);
    const char* perche;  // of the marks taken back
};

void PrintTo(const Guasto& g, std::ostream* os)
{
    *os << g.nome;
}

const Guasto kGuasti[] = {
    {"UnCarattereDiUnPercorso", "applica:1",
     [](const QString& g, const QString&, const QString& brem) {
         QString altro = brem;
         altro.replace(QStringLiteral("brem.txt"), QStringLiteral("brxm.txt"));
         cambiaDestinazione(g, brem, altro);
         return altro;
     },
     nullptr},
    {"DueByteInUnPercorso", "applica:1",
     [](const QString& g, const QString& p, const QString&) {
         riscrivi(g, "A\t1\t" + codificato(p) + '\t', "A\t1\t" + codificato(p) + "xy\t");
         return p + QStringLiteral("xy");
     },
     nullptr},
    {"DueByteInUnNumero", "applica:1",
     [](const QString& g, const QString& p, const QString&) {
         riscrivi(g, "A\t1\t" + codificato(p) + "\t1\t", "A\t1\t" + codificato(p) + "\t1\t00");
         return QString();
     },
     "il suo giornale %1 è illeggibile"},
    // One byte of the line that names the file: the path the journal holds that is not the run's, or
    // (a changed number) a line only unreadable.
    {"UnByteDelNuovoFile", "conferma:1",
     [](const QString& g, const QString& p, const QString&) {
         QString altro = p;
         altro.replace(QStringLiteral("brem.txt."), QStringLiteral("brxm.txt."));
         riscrivi(g, "\t" + codificato(p) + '\t', "\t" + codificato(altro) + '\t');
         return altro;
     },
     nullptr},
    {"UnByteDelNumeroDelFile", "applica:1",
     [](const QString& g, const QString&, const QString&) {
         riscrivi(g, "F\t1\t", "F\t2\t");
         return QString();
     },
     "il suo giornale %1 è illeggibile"},
};

class GiornaleGuasto : public DopoUnKill, public ::testing::WithParamInterface<Guasto> {};

TEST_P(GiornaleGuasto, NeverLosesTheExport)
{
    const Guasto& c = GetParam();
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    scriviBrem(prima);
    ASSERT_TRUE(uccidi(c.punto));
    ASSERT_EQ(marcati(17), tutte);
    const QString giornale = lasciato(true);
    const QString nominato = c.guasta(giornale, lasciato(false), brem);
    if (c.perche) {
        QString perche = QString::fromUtf8(c.perche);
        annullatoUnaVolta(perche.replace(QStringLiteral("%1"), giornale));
        esportatiUnaVolta();
        return;
    }
    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{comEra(QStringLiteral("il suo giornale ") + giornale + QStringLiteral(" nomina il file ") + nominato +
                                                  QStringLiteral(", che non è un file dell'export"),
                                              giornale)})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_TRUE(QFileInfo::exists(giornale));
}

INSTANTIATE_TEST_SUITE_P(Guasti, GiornaleGuasto, ::testing::ValuesIn(kGuasti), [](const auto& i) { return std::string(i.param.nome); });

// A run whose note the store lost (the store put back from a copy), its marks kept: the marks may be
// another run's now, so none is taken back; the run is told once with the documents marked, and its
// prepared file, the only copy of its lines, is kept beside under a name no run takes for its own.
TEST_F(ExportPerso, WithItsNoteLostKeepsItsMarksAndIsToldOnce)
{
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    const QString giornale = lasciato(true);
    const QString preparato = lasciato(false);
    const QByteArray righe = contenuto(preparato);
    ASSERT_FALSE(righe.isEmpty());
    ASSERT_TRUE(dimenticaNote());
    const auto avvio = esegui({QStringLiteral("close")});
    const QString conservato = preparato + QStringLiteral(".accantonato");
    EXPECT_EQ(avvio.log, QStringList{comEra(QStringLiteral("i dati dell'azienda non lo registrano e i suoi documenti sono contrassegnati "
                                                          "come esportati"),
                                              giornale, QStringLiteral("Il giornale ") + giornale + QStringLiteral(" è stato rimosso"),
                                              conservato)})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
    EXPECT_EQ(contenuto(conservato), righe);
    EXPECT_EQ(lasciati(), QStringList{QFileInfo(conservato).fileName()});
    // Kept, never taken for a run's file: the next start finds nothing to tell.
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
    EXPECT_EQ(contenuto(conservato), righe);
}

// A file of a run killed after its commit that is not the plain file the run made: the start reads,
// writes and places nothing through it, and tells the run at every start with its documents marked.
struct NonOrdinario {
    const char* nome;
    // Puts it in place of the run's file; returns why the start cannot complete the run.
    QString (*guasta)(const QString& giornale, const QString& preparato, const QString& fuori);
};

void PrintTo(const NonOrdinario& n, std::ostream* os)
{
    *os << n.nome;
}

void sostituisciCon(const QString& file, const std::function<int(const QByteArray&)>& crea)
{
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(crea(QFile::encodeName(file)), 0);
}

const NonOrdinario kNonOrdinari[] = {
    {"GiornaleCollegatoFuori",
     [](const QString& g, const QString&, const QString& fuori) {
         // The file outside holds the journal's own lines: followed, it would be completed.
         QFile::remove(fuori);
         EXPECT_TRUE(QFile::copy(g, fuori));
         sostituisciCon(g, [&](const QByteArray& n) { return ::symlink(QFile::encodeName(fuori).constData(), n.constData()); });
         return QStringLiteral("il suo giornale ") + g + QStringLiteral(" non è un file ordinario: è un collegamento");
     }},
    {"CollegamentoComeFileRicostruito",
     [](const QString&, const QString& p, const QString& fuori) {
         const QString r = p + QStringLiteral(".r");
         EXPECT_EQ(::symlink(QFile::encodeName(fuori).constData(), QFile::encodeName(r).constData()), 0);
         return QStringLiteral("il file ") + r + QStringLiteral(" preparato per ") + p.left(p.indexOf(QStringLiteral("brem.txt")) + 8) +
                QStringLiteral(" non è un file ordinario");
     }},
    {"PreparatoPipe",
     [](const QString&, const QString& p, const QString&) {
         sostituisciCon(p, [](const QByteArray& n) { return ::mkfifo(n.constData(), 0600); });
         return QStringLiteral("il file ") + p + QStringLiteral(" preparato per ") + p.left(p.indexOf(QStringLiteral("brem.txt")) + 8) +
                QStringLiteral(" non è un file ordinario");
     }},
    {"GiornalePipe",
     [](const QString& g, const QString&, const QString&) {
         sostituisciCon(g, [](const QByteArray& n) { return ::mkfifo(n.constData(), 0600); });
         return QStringLiteral("il suo giornale ") + g + QStringLiteral(" non è un file ordinario: è una pipe");
     }},
    {"GiornaleCartella",
     [](const QString& g, const QString&, const QString&) {
         sostituisciCon(g, [](const QByteArray& n) { return ::mkdir(n.constData(), 0700); });
         return QStringLiteral("il suo giornale ") + g + QStringLiteral(" non è un file ordinario: è una cartella");
     }},
};

class FileNonOrdinario : public DopoUnKill, public ::testing::WithParamInterface<NonOrdinario> {};

TEST_P(FileNonOrdinario, IsNeverFollowedNorPlacedAndTheRunIsTold)
{
    const QString fuori = QDir(azienda.root()).filePath(QStringLiteral("fuori.txt"));
    {
        QFile f(fuori);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("di un altro\r\n");
    }
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    // Written after the kill: a completion would rebuild the file from it.
    scriviBrem(QStringLiteral("dopo\r\n"));
    const QString giornale = lasciato(true);
    const QString preparato = lasciato(false);
    const QString perche = GetParam().guasta(giornale, preparato, fuori);
    QFile f(fuori);
    const QByteArray diFuori = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    for (int volta = 0; volta < 2; ++volta) {
        const auto avvio = esegui({QStringLiteral("close")});
        EXPECT_EQ(avvio.log, QStringList{comEra(perche, giornale)}) << avvio.log.join(u'\n').toStdString();
        EXPECT_EQ(file(QStringLiteral("brem.txt")), QStringLiteral("dopo\r\n"));
        EXPECT_FALSE(QFileInfo(QDir(azienda.root()).filePath(QStringLiteral("brem.txt"))).isSymLink());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), diFuori);
        f.close();
        EXPECT_EQ(marcati(17), tutte);
    }
}

INSTANTIATE_TEST_SUITE_P(File, FileNonOrdinario, ::testing::ValuesIn(kNonOrdinari), [](const auto& i) { return std::string(i.param.nome); });

// The journal of a completed run put back (a restored copy of the folder), as the run or a start
// killed once it decided left it: the store no longer knows the run, its prepared file went in place
// and the export file has changed since. Its documents keep their marks, its lines are never
// exported again, and it is told once.
class GiornaleRimesso : public DopoUnKill, public ::testing::WithParamInterface<bool> {};

TEST_P(GiornaleRimesso, NeverExportsItsRunTwice)
{
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    const bool deciso = GetParam();
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    if (deciso) {
        ASSERT_TRUE(uccidiAvvio("applica:1"));
    }
    const QString giornale = lasciato(true);
    const QString preparato = lasciato(false);
    QFile copia(giornale);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QByteArray testo = copia.readAll();
    copia.close();
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList{detto(true)});
    const QString completato = prima + atteso("brem-00.txt") + QStringLiteral("poi\r\n");
    scriviBrem(completato);

    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write(testo);
    copia.close();
    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log, QStringList{comEra(QStringLiteral("i dati dell'azienda non lo registrano e il file preparato ") + preparato +
                                                  QStringLiteral(" per ") + brem + QStringLiteral(" non esiste più: le sue righe possono essere già nel file ") +
                                                  brem,
                                              giornale, QStringLiteral("Il giornale ") + giornale + QStringLiteral(" è stato rimosso"))})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(lasciati(), QStringList());
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
    esporta(QStringLiteral("BREM"), selezioni);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), completato);
}

INSTANTIATE_TEST_SUITE_P(Momenti, GiornaleRimesso, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "DopoLaDecisione" : "DopoLaConferma"); });

// A run of the program's older journal, whose lines and note carry no checks, killed after its
// commit: told once with what to do, its journal and note removed, its marks and files as they were.
// Its note alone, once the user removed the journal, is told once and removed the same way.
QByteArray formatoPrecedente(const QByteArray& giornale)
{
    QByteArray vecchio;
    for (const QByteArray& riga : giornale.split('\n'))
        if (!riga.isEmpty() && !riga.startsWith("N\t"))
            vecchio += riga.left(riga.lastIndexOf('\t')) + '\n';
    return vecchio;
}

bool notaPrecedente()
{
    constexpr qintptr h = 6163;
    if (host::VBInit(h) != 1)
        return false;
    const QStringList note = host::ConfermeCon(h, QStringLiteral("VELMEXPO.corsa."));
    QByteArray sigillata;
    bool fatto = note.size() == 1 && host::DatiConferma(h, note.front(), sigillata) == 1;
    if (fatto) {
        // The same data without the seal, the lines that name the files without their checks.
        const QByteArray dati = sigillata.chopped(32);
        QDataStream in(dati);
        in.setVersion(QDataStream::Qt_6_0);
        QByteArray testa;
        in >> testa;
        const QByteArray resto = dati.mid(in.device()->pos());
        QByteArray vecchia;
        QDataStream out(&vecchia, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << formatoPrecedente(testa);
        fatto = host::IniziaTransazione(h) && host::SegnaConferma(h, note.front(), vecchia + resto) && host::ConfermaTransazione(h);
    }
    host::VBEnd(h);
    return fatto;
}

class FormatoPrecedente : public DopoUnKill, public ::testing::WithParamInterface<bool> {};

TEST_P(FormatoPrecedente, IsToldOnceAndCleared)
{
    const bool conGiornale = GetParam();
    scriviBrem(prima);
    ASSERT_TRUE(uccidi("conferma:1"));
    const QString giornale = lasciato(true);
    ASSERT_TRUE(notaPrecedente());
    QFile g(giornale);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite));
    const QByteArray vecchio = formatoPrecedente(g.readAll());
    ASSERT_TRUE(g.resize(0));
    g.write(vecchio);
    g.close();
    if (!conGiornale) {
        ASSERT_TRUE(QFile::remove(giornale));
    }

    const auto avvio = esegui({QStringLiteral("close")});
    EXPECT_EQ(avvio.log,
              QStringList{conGiornale ? comEra(QStringLiteral("il suo giornale ") + giornale +
                                                     QStringLiteral(" è stato scritto da una versione precedente del programma e non può essere verificato"),
                                                 giornale,
                                                 QStringLiteral("Il giornale ") + giornale +
                                                     QStringLiteral(" e i dati dell'azienda che lo descrivevano sono stati rimossi"))
                                      : comEra(QStringLiteral("il suo giornale non è stato trovato e i dati dell'azienda che lo descrivono sono di "
                                                                "una versione precedente del programma"),
                                                 giornale, QStringLiteral("I dati dell'azienda che lo descrivevano sono stati rimossi"))})
        << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima);
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_FALSE(QFileInfo::exists(giornale));
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Giornale, FormatoPrecedente, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Presente" : "Rimosso"); });

void scrivi(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(dati), dati.size());
}

// The prepared file of the run whose journal is giornale, for the export file brem.
QString preparatoDi(const QString& giornale, const QString& brem)
{
    const QString nome = QFileInfo(giornale).fileName();
    return brem + QLatin1Char('.') + nome.section(u'.', 1, 1) + QStringLiteral(".1");
}

// A file of a run killed at any of its kill points that is another name of a file of the user's (a
// hard link), or that another user owns: the start reads, writes, places and removes nothing through
// it, and tells the run at every start.
struct DiAltri {
    const char* nome;
    bool giornale;  // the journal, else the prepared file
    bool utente;    // another user's, else another name of a file of the user's
};

void PrintTo(const DiAltri& d, std::ostream* os)
{
    *os << d.nome;
}

class FileDiAltri : public DopoUnKill, public ::testing::WithParamInterface<std::tuple<const char*, DiAltri>> {};

TEST_P(FileDiAltri, IsNeverReadNorPlacedAndTheRunIsTold)
{
    const auto& [punto, c] = GetParam();
    // Only the superuser may give a file to another user: for anyone else there is no such file to make.
    if (c.utente && ::geteuid() != 0)
        GTEST_SKIP() << "another user's file cannot be made: chown needs the superuser, and this test runs as uid "
                     << ::geteuid();
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    scriviBrem(prima);
    ASSERT_TRUE(uccidi(punto));
    const QString giornale = lasciato(true);
    const QString bersaglio = c.giornale ? giornale : preparatoDi(giornale, brem);
    // The user's file holds the journal's own lines: read as the journal, the run would be acted on.
    const QByteArray dati = c.giornale ? contenuto(giornale) : QByteArray("di un altro\r\n");
    QString fuori = QDir(azienda.root()).filePath(QStringLiteral("fuori.txt"));
    if (c.utente) {
        if (!QFileInfo::exists(bersaglio))
            scrivi(bersaglio, dati);
        ASSERT_EQ(::chown(QFile::encodeName(bersaglio).constData(), 65534, 65534), 0) << std::strerror(errno);
        fuori = bersaglio;
    } else {
        scrivi(fuori, dati);
        QFile::remove(bersaglio);
        ASSERT_EQ(::link(QFile::encodeName(fuori).constData(), QFile::encodeName(bersaglio).constData()), 0);
    }
    const QByteArray diFuori = contenuto(fuori);
    const QStringList segnati = marcati(17);
    const QString inBrem = file(QStringLiteral("brem.txt"));
    const QString perche = (c.giornale ? QStringLiteral("il suo giornale ") + giornale
                                       : QStringLiteral("il file ") + bersaglio + QStringLiteral(" preparato per ") + brem) +
                           (c.utente ? QStringLiteral(" non è un file del programma: appartiene a un altro utente")
                                     : QStringLiteral(" non è un file del programma: ha anche un altro nome"));
    for (int volta = 0; volta < 2; ++volta) {
        const auto avvio = esegui({QStringLiteral("close")});
        ASSERT_EQ(avvio.log.size(), 1) << avvio.log.join(u'\n').toStdString();
        EXPECT_TRUE(avvio.log.front().contains(QStringLiteral("non può essere completato né annullato: ") + perche + QStringLiteral(". ")))
            << avvio.log.front().toStdString();
        EXPECT_EQ(contenuto(fuori), diFuori);
        EXPECT_EQ(file(QStringLiteral("brem.txt")), inBrem);
        EXPECT_EQ(marcati(17), segnati);
        EXPECT_TRUE(QFileInfo::exists(bersaglio));
    }
}

const DiAltri kDiAltri[] = {
    {"GiornaleCollegato", true, false},
    {"PreparatoCollegato", false, false},
    {"GiornaleDiUnAltro", true, true},
    {"PreparatoDiUnAltro", false, true},
};

INSTANTIATE_TEST_SUITE_P(File, FileDiAltri,
                         ::testing::Combine(::testing::Values("marca:2", "giornale:1", "conferma:1", "applica:1", "sostituzione:1",
                                                              "dimenticata:1"),
                                            ::testing::ValuesIn(kDiAltri)),
                         [](const auto& i) {
                             QString n = QString::fromLatin1(std::get<0>(i.param)) + QLatin1String(std::get<1>(i.param).nome);
                             n.remove(u':');
                             return n.toStdString();
                         });

// The journal of a run put back with its prepared file while the store is not: of a run a start
// completed since (the run or that start killed at a kill point), or of a run that never committed
// beside a later run that exported its documents. No mark is taken back and no export file touched:
// the lines are in the file once, and no later export writes them again.
struct Rimesso {
    const char* nome;
    const char* punto;  // where the run was killed
    const char* avvio;  // where the start that completed it was killed once, if it was
    bool mai;           // never committed, beside a later run
};

void PrintTo(const Rimesso& r, std::ostream* os)
{
    *os << r.nome;
}

class GiornaleRimessoConIlPreparato : public DopoUnKill, public ::testing::WithParamInterface<Rimesso> {};

TEST_P(GiornaleRimessoConIlPreparato, NeverExportsItsRunTwice)
{
    const Rimesso& c = GetParam();
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    scriviBrem(prima);
    ASSERT_TRUE(uccidi(c.punto));
    if (c.avvio) {
        ASSERT_TRUE(uccidiAvvio(c.avvio));
    }
    const QString giornale = lasciato(true);
    const QString preparato = lasciato(false);
    const QByteArray delGiornale = contenuto(giornale);
    const QByteArray delPreparato = contenuto(preparato);
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList{detto(!c.mai)});
    if (c.mai) {
        // The later run, killed once committed: its journal stands beside the one put back.
        ASSERT_TRUE(uccidi("conferma:1"));
    }
    scrivi(giornale, delGiornale);
    scrivi(preparato, delPreparato);

    auto avvio = esegui({QStringLiteral("close")});
    QStringList attesi{QLatin1String(c.punto) == QLatin1String("marca:2")
                           ? detto(false)
                           : comEra(QStringLiteral("i dati dell'azienda non lo registrano e i suoi documenti sono contrassegnati come esportati"),
                                    giornale, QStringLiteral("Il giornale ") + giornale + QStringLiteral(" è stato rimosso"),
                                    preparato + QStringLiteral(".accantonato"))};
    if (c.mai)
        attesi << detto(true);
    attesi.sort();
    avvio.log.sort();
    EXPECT_EQ(avvio.log, attesi) << avvio.log.join(u'\n').toStdString();
    EXPECT_EQ(marcati(17), tutte);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + atteso("brem-00.txt"));
    EXPECT_EQ(lasciati(), QLatin1String(c.punto) == QLatin1String("marca:2")
                              ? QStringList()
                              : QStringList{QFileInfo(preparato).fileName() + QStringLiteral(".accantonato")});
    EXPECT_EQ(esegui({QStringLiteral("close")}).log, QStringList());
    esporta(QStringLiteral("BREM"), selezioni);
    EXPECT_EQ(file(QStringLiteral("brem.txt")), prima + atteso("brem-00.txt"));
    EXPECT_EQ(marcati(17), tutte);
}

INSTANTIATE_TEST_SUITE_P(Corse, GiornaleRimessoConIlPreparato,
                         ::testing::Values(Rimesso{"CompletataDopoLaConferma", "conferma:1", nullptr, false},
                                           Rimesso{"CompletataDopoLaDecisione", "applica:1", nullptr, false},
                                           Rimesso{"CompletataDaUnAvvioFermato", "conferma:1", "applica:1", false},
                                           Rimesso{"MaiConfermataAccantoAUnAltra", "giornale:1", nullptr, true},
                                           Rimesso{"MaiRegistrataAccantoAUnAltra", "marca:2", nullptr, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// What stands under the export file's name that is no plain file (a pipe): the start that finds a
// run to complete and the export of the same sitting write nothing over it, and tell it.
class FilePipe : public DopoUnKill, public ::testing::WithParamInterface<bool> {};

TEST_P(FilePipe, IsNeverReplaced)
{
    const QString brem = QDir(azienda.root()).filePath(QStringLiteral("brem.txt"));
    const bool accoda = GetParam();
    scriviBrem(prima);
    const QStringList scelte = QStringList{accoda ? QStringLiteral("answer No") : QStringLiteral("answer Yes")} + selezioni.mid(1);
    ASSERT_TRUE(uccidi("conferma:1", scelte));
    ASSERT_TRUE(QFile::remove(brem));
    ASSERT_EQ(::mkfifo(QFile::encodeName(brem).constData(), 0600), 0);
    // No question: a pipe is no file to replace or append to.
    const auto e = esegui(QStringList{QStringLiteral("select F_BREM BREM"), QStringLiteral("set Da_Num_Doc 1"),
                                      QStringLiteral("set A_Num_Doc 999999")}
                          << selezioni.mid(1) << QStringLiteral("click CmdOK") << QStringLiteral("close"));
    const QStringList attesi{
        box(QStringLiteral("Un export interrotto era stato registrato ma non può essere completato: ") + brem +
            QStringLiteral(": non è un file ordinario: è una pipe. Il prossimo avvio del programma ritenterà."),
            QStringLiteral("exclamation")),
        box(QStringLiteral("Si è verificato l'errore  75 sul file brem.txt: non è un file ordinario: è una pipe. Impossibile "
                           "proseguire con l'export"))};
    for (const QString& a : attesi)
        EXPECT_TRUE(e.log.contains(a)) << e.log.join(u'\n').toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(brem).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(marcati(17), tutte);
    // The pipe taken away, the next start completes the run.
    ASSERT_TRUE(QFile::remove(brem));
    scriviBrem(prima);
    const auto avvio = esegui({QStringLiteral("close")});
    ASSERT_EQ(avvio.log.size(), 1) << avvio.log.join(u'\n').toStdString();
    EXPECT_TRUE(avvio.log.front().contains(QStringLiteral(" non era stato aggiornato: è stato completato."))) << avvio.log.front().toStdString();
    EXPECT_EQ(file(QStringLiteral("brem.txt")), (accoda ? prima : QString()) + atteso("brem-00.txt"));
    EXPECT_EQ(lasciati(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Export, FilePipe, ::testing::Bool(), [](const auto& i) { return std::string(i.param ? "Accodato" : "Sostituito"); });

}  // namespace
}  // namespace cellarix::velmexpo
