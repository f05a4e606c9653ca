#pragma once
// What the add-on's black-box tests build alike: causals of the host's code table, row event texts
// and the rows the add-on wrote, as the UI log shows them.
#include "shared/records/Records.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace cellarix::velmadoc::prova {

// A causal of the host's code table: the characters the add-on classifies by (offsets 38, 42, 51
// and 93) lie in unnamed bytes, so the record travels as an image.
inline QByteArray causale(const QString& codice, char c38, char c51, char c42 = ' ', char c93 = '0')
{
    rec::Record r(rec::RecCaum::type);
    r.set(rec::RecCaum::InizioRec, QStringLiteral(" "));
    r.set(rec::RecCaum::CodTabella, QStringLiteral("CM "));
    r.set(rec::RecCaum::CodCaum, codice);
    r.set(rec::RecCaum::CodiceTabResto, QString());
    r.set(rec::RecCaum::DescrCausale, codice);
    r.image()[38] = c38;
    r.image()[42] = c42;
    r.image()[51] = c51;
    r.image()[93] = c93;
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("RecCaum")},
                  {QStringLiteral("_image"), QString::fromLatin1(r.image().toHex())}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// An event text of 330 characters with the document letter and number, and texts at given columns.
inline QString testo(const QList<std::pair<int, QString>>& campi, const QString& documento = QStringLiteral("000012"))
{
    QString t(330, u' ');
    t.replace(6, 1, QStringLiteral("B"));
    t.replace(8, 6, documento);
    for (const auto& [colonna, valore] : campi)
        t.replace(colonna - 1, valore.size(), valore);
    return t;
}

// The body row the add-on wrote at indice (the last write), or an empty text; the log's "\\t"
// back to the TAB it stands for.
inline QString rigaScritta(const QStringList& log, int indice)
{
    const QString inizio = QStringLiteral("ROW\t%1\t").arg(indice);
    QString trovata;
    for (const QString& l : log)
        if (l.startsWith(inizio))
            trovata = l.mid(inizio.size());
    return trovata.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

}  // namespace cellarix::velmadoc::prova
