/*
 * Fills a caller-owned temporary company with the test records and returns failures as a gtest
 * result, so SetUp can stop on ASSERT_TRUE with the reason.
 */
#pragma once
// The small company of the opening-balance tests: its host records from data/saldo.jsonl.
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmpemp {

inline ::testing::AssertionResult CaricaAziendaSaldo(testing::TempCompany& azienda)
{
    // Checked first, so a company that failed to set up reports its own error, not a loading one.
    if (!azienda.isValid())
        return ::testing::AssertionFailure() << azienda.errore().toStdString();
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMPEMP/saldo/tests/data/saldo.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "data/saldo.jsonl cannot be read";
    QString errore;
    if (!azienda.carica(f.readAll(), &errore))
        return ::testing::AssertionFailure() << errore.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace cellarix::velmpemp
