// The demo company's excise register, printed as a test print over most of its year: every line's guarantee
// balance stays between nothing and the guarantee (the documents still open when the year began come
// back as returns of a balance that had set them aside), and the amounts are the rates' own, not a
// rounding step.
#include "shared/codec/Cp1252.h"
#include "shared/config/Configurazione.h"
#include "testing/Programma.h"
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

namespace cellarix::demo {
namespace {

TEST(DemoCompany, TheExciseTestPrintKeepsTheGuaranteeBalanceWithinTheGuarantee)
{
    testing::TempCompany azienda;
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    const QDir dati(QStringLiteral(CELLARIX_SOURCE_DIR "/demo/data"));
    for (const QString& nome : dati.entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
        QFile f(dati.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        QString errore;
        ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << nome.toStdString() << ": " << errore.toStdString();
    }
    ASSERT_TRUE(QFile::copy(dati.filePath(QStringLiteral("VE___PRW.TXT")),
                            azienda.cartellaArchivi() + QStringLiteral("/VE___PRW.TXT")));
    const QString ini = azienda.cartellaWindows() + QStringLiteral("/VASTRO.INI");
    ScriviStringaIni(QStringLiteral("Stampe Cellarix"), QStringLiteral("printer"), QStringLiteral("PDF,PDF,FILE:"), ini);

    const QString file = QDir(azienda.root()).filePath(QStringLiteral("registro.txt"));
    const auto e = testing::EseguiProgramma(
        azienda, QStringLiteral(CELLARIX_BIN_DIR "/VELMREXC"),
        {QStringLiteral("set TData 01/01/2026"), QStringLiteral("key TData Tab"), QStringLiteral("set TDataF 30/11/2026"),
         QStringLiteral("key TDataF Tab"), QStringLiteral("option dstampa 2"), QStringLiteral("savefile ") + file,
         // The check of the demo's return documents asks three times (two look registered twice, one has
         // no matching delivery), then the movements before the period are asked about: the print goes on.
         QStringLiteral("answer Yes"), QStringLiteral("answer Yes"), QStringLiteral("answer Yes"),
         QStringLiteral("answer Yes"), QStringLiteral("click CmdOK"), QStringLiteral("close")});
    ASSERT_EQ(e.stato, 0) << e.log.join(u'\n').toStdString() << e.errori.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << e.log.join(u'\n').toStdString();
    int righe = 0;
    QSet<QString> importi, categorie;
    const QStringList stampa = cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"));
    const QString kVincolo = QStringLiteral("VINCOLO DI GARANZIA L.");
    const QStringList intestazione = stampa.filter(kVincolo);
    ASSERT_FALSE(intestazione.isEmpty());
    bool letto = false;
    const double vincolo = intestazione[0].mid(intestazione[0].indexOf(kVincolo) + kVincolo.size(), 10).trimmed().toDouble(&letto);
    ASSERT_TRUE(letto && vincolo > 0) << intestazione[0].toStdString();
    for (const QString& r : stampa) {
        // A register line starts with its six-digit line number.
        bool numero = false;
        r.left(6).trimmed().toInt(&numero);
        if (!numero || r.size() < 131)
            continue;
        ++righe;
        const double saldo = r.mid(121, 10).trimmed().toDouble(&letto);
        EXPECT_TRUE(letto) << r.toStdString();
        EXPECT_GE(saldo, 0) << r.toStdString();
        EXPECT_LE(saldo, vincolo + 0.005) << r.toStdString();
        importi << r.mid(111, 9).trimmed();
        categorie << r.mid(80, 10).trimmed();
    }
    EXPECT_GT(righe, 10);
    EXPECT_GT(importi.size(), 5);
    EXPECT_FALSE(categorie.contains(QStringLiteral("Categoria")));
}

}  // namespace
}  // namespace cellarix::demo
