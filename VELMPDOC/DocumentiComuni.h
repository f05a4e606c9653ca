#pragma once
// Helpers the parts of the delivery-note printing share; private to the folder.
#include "shared/records/RecordType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cellarix::velmpdoc {

// The blank image of a record of that type.
QByteArray vuoto(const rec::RecordType& tipo);
// A code as the six digits the host keys it by.
QString seiCifre(const QString& t);
QString spazi(int n);
// Whether the article code, trailing blanks aside, is one of the codes of a special row.
bool speciale(const QString& codArt, const char* const* codici);
bool codiceSpeciale(QByteArrayView codArt, const char* const* codici);
const char* const kDCMF[] = {"-D", "-C", "-M", "-F", nullptr};
const char* const kDCF[] = {"-D", "-C", "-F", nullptr};
const char* const kDC[] = {"-D", "-C", nullptr};

}  // namespace cellarix::velmpdoc
