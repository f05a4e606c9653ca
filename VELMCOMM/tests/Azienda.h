#pragma once
// The tests' company: two customers with agents and one missing from the registry, their commission
// documents and instalments, and journal entries with causals of each kind.
#include "testing/TempCompany.h"

#include <gtest/gtest.h>

#include <QFile>

namespace cellarix::velmcomm {

inline void caricaAzienda(testing::TempCompany& azienda)
{
    ASSERT_TRUE(azienda.isValid()) << azienda.errore().toStdString();
    QFile f(QStringLiteral(CELLARIX_SOURCE_DIR "/VELMCOMM/tests/data/azienda.jsonl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString errore;
    ASSERT_TRUE(azienda.carica(f.readAll(), &errore)) << errore.toStdString();
}

}  // namespace cellarix::velmcomm
